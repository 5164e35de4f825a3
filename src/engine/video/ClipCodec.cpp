#include "engine/video/ClipCodec.h"

#include "engine/platform/LoadedModule.h"

namespace engine {

namespace {

// One for the whole process, loaded by whichever thread opens the first clip, from where the build put
// it.
LoadedModule codecModule(PILLARHOP_VIDEO_MODULE);

}  // namespace

void* ClipCodecFunction(const char* name) {
    std::string error;
    void* function = codecModule.Function(name, error);
    if (!function) throw VideoError("cannot decode clips: " + error);
    return function;
}

}  // namespace engine
