#pragma once

#include <string>

#include "platform/docdb/DocValue.h"

namespace admin {

// The fields of the player document that the game reads, each with the one type it keeps it in: a value
// of another type written by hand would be read as something else or as the field's default. Other
// fields of the document are the operator's own and are not looked at.
class PlayerFieldTypes {
public:
    static constexpr const char* kCollection = "PlayerId";

    // What is wrong with the first known field of `data` that is not of its type, in words for the
    // operator; empty when every known field fits.
    static std::string Check(const platform::docdb::DocMap& data);
};

}  // namespace admin
