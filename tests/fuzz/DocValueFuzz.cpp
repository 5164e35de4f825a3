#include "platform/docdb/DocValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace docdb = platform::docdb;

// Any text is a document or a DocFormatError; a document written back as JSON, as the stores write it,
// reads as the same document, every value keeping its type.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    docdb::DocMap document;
    try {
        document = docdb::ParseDocMap(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const docdb::DocFormatError&) {
        return 0;
    }
    if (docdb::ParseDocMap(docdb::DocMapToJson(document).dump()) != document) std::abort();
    return 0;
}
