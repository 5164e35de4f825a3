#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/docdb/DocValue.h"

namespace admin {

// The document an operator asked to write, from its JSON: in the player collection it must hold the
// types the game reads, unless `force`. Nothing when it is refused; the reason is written to `err`.
std::optional<platform::docdb::DocMap> DocumentToWrite(const std::string& collection, const std::string& id,
                                                       const std::string& json, bool force,
                                                       std::ostream& err);

}  // namespace admin
