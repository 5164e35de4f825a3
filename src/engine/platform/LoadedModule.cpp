/*
 * Loads the library on the first request for a function, then looks names up in its handle; a
 * failed load is remembered and reported again, never retried.
 */
#include "engine/platform/LoadedModule.h"

#include <dlfcn.h>

namespace engine {

void* LoadedModule::Function(const char* name, std::string& error) {
    std::call_once(loaded_, [this] {
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) loadError_ = std::string("cannot load ") + path_ + ": " + dlerror();
    });
    if (!handle_) {
        error = loadError_;
        return nullptr;
    }
    void* function = dlsym(handle_, name);
    if (!function) error = path_ + " has no " + name;
    return function;
}

}  // namespace engine
