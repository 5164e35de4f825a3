/*
 * Fills one process-wide table of libcurl functions on first use and hands out a pointer to it.
 * Curl runs Load exactly once, even when several threads ask together, and its outcome, good or
 * bad, stands for the rest of the process.
 */
#include "engine/net/CurlLibrary.h"

#include <mutex>

#include "engine/platform/LoadedModule.h"

namespace engine {

namespace {

// One for the whole process, by the name its ABI is known by, loaded by whichever thread needs it first.
LoadedModule curlModule(PILLARHOP_CURL_LIBRARY);
// Also orders memory: what Load wrote is visible to each caller that gets past call_once, so the
// variables below need no lock.
std::once_flag curlLoaded;
CurlLibrary curlLibrary;
// Set as the last step of Load, so it is true only with each function found and libcurl
// initialised.
bool curlComplete = false;
// Shared by the lookups below; any text in it counts as failure.
std::string curlError;

void Load() {
    CurlLibrary& c = curlLibrary;
    curlModule.Take(c.easyInit, "curl_easy_init", curlError);
    curlModule.Take(c.easyCleanup, "curl_easy_cleanup", curlError);
    curlModule.Take(c.easySetopt, "curl_easy_setopt", curlError);
    curlModule.Take(c.easyGetinfo, "curl_easy_getinfo", curlError);
    curlModule.Take(c.easyStrerror, "curl_easy_strerror", curlError);
    curlModule.Take(c.multiInit, "curl_multi_init", curlError);
    curlModule.Take(c.multiCleanup, "curl_multi_cleanup", curlError);
    curlModule.Take(c.multiAddHandle, "curl_multi_add_handle", curlError);
    curlModule.Take(c.multiRemoveHandle, "curl_multi_remove_handle", curlError);
    curlModule.Take(c.multiPerform, "curl_multi_perform", curlError);
    curlModule.Take(c.multiInfoRead, "curl_multi_info_read", curlError);
    curlModule.Take(c.multiPoll, "curl_multi_poll", curlError);
    curlModule.Take(c.multiWakeup, "curl_multi_wakeup", curlError);
    curlModule.Take(c.slistAppend, "curl_slist_append", curlError);
    curlModule.Take(c.slistFreeAll, "curl_slist_free_all", curlError);
    curlModule.Take(c.url, "curl_url", curlError);
    curlModule.Take(c.urlCleanup, "curl_url_cleanup", curlError);
    curlModule.Take(c.urlSet, "curl_url_set", curlError);
    curlModule.Take(c.urlGet, "curl_url_get", curlError);
    curlModule.Take(c.free, "curl_free", curlError);
    // Needed just once, so it stays out of the table.
    decltype(&::curl_global_init) globalInit = nullptr;
    curlModule.Take(globalInit, "curl_global_init", curlError);
    // Must come before the call below, as globalInit may not have been found.
    if (!curlError.empty()) return;
    // Once, before any handle, and never undone: handles may live until the process ends.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        curlError = "libcurl could not be initialised";
        return;
    }
    curlComplete = true;
}

}  // namespace

// `error` is written only on failure. A failed load is not tried again; later callers get the same
// text.
const CurlLibrary* Curl(std::string& error) {
    std::call_once(curlLoaded, Load);
    if (!curlComplete) {
        error = curlError;
        return nullptr;
    }
    return &curlLibrary;
}

}  // namespace engine
