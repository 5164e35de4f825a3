#include "engine/net/CurlLibrary.h"

#include <mutex>

#include "engine/platform/LoadedModule.h"

namespace engine {

namespace {

// One for the whole process, by the name its ABI is known by, loaded by whichever thread needs it first.
LoadedModule curlModule(PILLARHOP_CURL_LIBRARY);
std::once_flag curlLoaded;
CurlLibrary curlLibrary;
bool curlComplete = false;
std::string curlError;

template <typename Function>
void Take(Function& into, const char* name) {
    if (!curlError.empty()) return;
    into = reinterpret_cast<Function>(curlModule.Function(name, curlError));
}

void Load() {
    CurlLibrary& c = curlLibrary;
    Take(c.easyInit, "curl_easy_init");
    Take(c.easyCleanup, "curl_easy_cleanup");
    Take(c.easySetopt, "curl_easy_setopt");
    Take(c.easyGetinfo, "curl_easy_getinfo");
    Take(c.easyStrerror, "curl_easy_strerror");
    Take(c.multiInit, "curl_multi_init");
    Take(c.multiCleanup, "curl_multi_cleanup");
    Take(c.multiAddHandle, "curl_multi_add_handle");
    Take(c.multiRemoveHandle, "curl_multi_remove_handle");
    Take(c.multiPerform, "curl_multi_perform");
    Take(c.multiInfoRead, "curl_multi_info_read");
    Take(c.multiPoll, "curl_multi_poll");
    Take(c.multiWakeup, "curl_multi_wakeup");
    Take(c.slistAppend, "curl_slist_append");
    Take(c.slistFreeAll, "curl_slist_free_all");
    Take(c.url, "curl_url");
    Take(c.urlCleanup, "curl_url_cleanup");
    Take(c.urlSet, "curl_url_set");
    Take(c.urlGet, "curl_url_get");
    Take(c.free, "curl_free");
    decltype(&::curl_global_init) globalInit = nullptr;
    Take(globalInit, "curl_global_init");
    if (!curlError.empty()) return;
    // Once, before any handle, and never undone: handles may live until the process ends.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        curlError = "libcurl could not be initialised";
        return;
    }
    curlComplete = true;
}

}  // namespace

const CurlLibrary* Curl(std::string& error) {
    std::call_once(curlLoaded, Load);
    if (!curlComplete) {
        error = curlError;
        return nullptr;
    }
    return &curlLibrary;
}

}  // namespace engine
