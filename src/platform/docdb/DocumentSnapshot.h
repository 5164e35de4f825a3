#pragma once

#include <string>
#include <string_view>

#include "platform/docdb/DocValue.h"

namespace platform::docdb {

// A document as read: whether it exists, its id and its fields (empty when it does not exist).
struct DocumentSnapshot {
    bool exists = false;
    std::string id;
    DocMap data;

    // The top-level field of that name, or nullptr when the document has none.
    const DocValue* Field(std::string_view name) const {
        auto it = data.find(name);
        return it == data.end() ? nullptr : &it->second;
    }
};

// How Set writes: Overwrite replaces the whole document, Merge writes only the named fields and merges
// nested maps entry by entry. Both create the document when it is missing.
enum class SetOptions { Overwrite, Merge };

}  // namespace platform::docdb
