/*
 * Turns an operator's JSON text into a document map ready to store, or refuses it with the reason
 * on the error stream. Parsing comes first and cannot be waived; `force` lifts just the field type
 * check.
 */
#include "admin/DocumentToWrite.h"

#include "admin/PlayerFieldTypes.h"

namespace admin {

std::optional<platform::docdb::DocMap> DocumentToWrite(const std::string& collection, const std::string& id,
                                                       const std::string& json, bool force,
                                                       std::ostream& err) {
    platform::docdb::DocMap data;
    try {
        data = platform::docdb::ParseDocMap(json);
    } catch (const platform::docdb::DocFormatError& error) {
        err << "pillarhop-admin: bad document JSON: " << error.what() << '\n';
        return std::nullopt;
    }
    // Documents of other collections have no field types to keep here, so they pass once parsed.
    if (collection == PlayerFieldTypes::kCollection && !force) {
        const std::string wrong = PlayerFieldTypes::Check(data);
        if (!wrong.empty()) {
            err << "pillarhop-admin: " << collection << "/" << id << ": " << wrong
                << "; the game would not read it as written (--force writes it anyway)\n";
            return std::nullopt;
        }
    }
    return data;
}

}  // namespace admin
