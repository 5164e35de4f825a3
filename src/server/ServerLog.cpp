/*
 * Writes prefixed lines to standard error under one mutex, so lines from different threads do not
 * mix.
 */
#include "server/ServerLog.h"

#include <iostream>
#include <mutex>

namespace server {
namespace {

std::mutex logMutex;

}  // namespace

void Log(std::string_view line) {
    std::lock_guard lock(logMutex);
    std::cerr << "pillarhop-server: " << line << '\n';
}

}  // namespace server
