#pragma once

#include <string_view>

namespace server {

// One line to standard error, whole even when request threads log at once. Callers never pass a
// ticket, token or key: requests are logged by method, path (no query) and status only.
void Log(std::string_view line);

}  // namespace server
