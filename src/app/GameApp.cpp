#include "app/GameApp.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AutoplayBot.h"
#include "app/GameConfig.h"
#include "app/GameScene.h"
#include "app/ScriptedInput.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/SettingsStore.h"

namespace app {

namespace {

constexpr float kVirtualFrame = 1.0f / 60.0f;

std::string DefaultDataDir() {
    char* path = SDL_GetPrefPath("PillarHop", "PillarHop");
    if (!path) return "pillarhop-data";
    std::string dir = path;
    SDL_free(path);
    return dir;
}

// The data folder holds the player's progress and credentials: one that cannot be made or written to is
// a setup error to stop on before the first frame, not a run whose every store fails. Answers what is
// wrong with it, or nothing.
std::optional<std::string> UnusableDataFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    if (!std::filesystem::is_directory(folder, error)) return std::string("it is not a folder");
    // Writing a file is the one test that holds for read-only mounts and for any user, root included.
    const auto probe = folder / (".pillarhop-write-test-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return std::string("cannot write in it: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

bool Save(engine::Engine& engine, const std::string& file) {
    if (engine.SaveScreenshot(file)) return true;
    engine::LogError("could not write screenshot " + file);
    return false;
}

}  // namespace

int RunGame(const CommandLine& options, Ending ending) {
    std::optional<ScriptedInput> script;
    GameConfig config;
    try {
        if (!options.inputFile.empty()) script = ScriptedInput::Load(options.inputFile);
        if (!options.configFile.empty()) config = GameConfig::Load(options.configFile);
    } catch (const std::exception& e) {
        std::cerr << "pillarhop: " << e.what() << "\n";
        return CommandLine::kUsageError;
    }

    engine::EngineOptions engineOptions;
    engineOptions.headless = options.headless;
    engineOptions.seed = options.seed;
    engineOptions.screenShape = kScreenShape;
    if (options.width > 0) {
        engineOptions.width = options.width;
        engineOptions.height = options.height;
    } else {
        engineOptions.width = static_cast<int>(kScreenShape.x);
        engineOptions.height = static_cast<int>(kScreenShape.y);
        engineOptions.fitWindowToDisplay = !options.headless;
    }
    engineOptions.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (const auto problem = UnusableDataFolder(engineOptions.dataDir)) {
        std::cerr << "pillarhop: the data folder '" << engineOptions.dataDir << "' cannot be used ("
                  << *problem << ")\n";
        return CommandLine::kUsageError;
    }
    engine::Engine engine(engineOptions);
    Services& services = BuildGameScene(engine, config, options.autoplay > 0);
    const auto finish = [&](int status) {
        if (ending == Ending::Return) return status;
        // All the player keeps is on the disk once the stores are closed; the rest of the teardown (every
        // object's OnDestroy, the renderer, the mixer, the libraries) would only hold up the exit.
        services.Close();
        engine.settings().Close();
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    };
    try {
        if (script) script->CheckPresses(engine.scene());
    } catch (const std::exception& e) {
        std::cerr << "pillarhop: " << e.what() << "\n";
        return finish(CommandLine::kUsageError);
    }

    std::unique_ptr<AutoplayBot> bot;
    if (options.autoplay > 0) bot = std::make_unique<AutoplayBot>(options.autoplay, options.seed, std::cout);

    const auto started = std::chrono::steady_clock::now();
    engine::FramePacer pacer;
    long long frame = 0;
    bool drewLast = false;
    while (!engine.QuitRequested()) {
        if (!options.headless && !engine.PollEvents()) break;
        // A headless run has no window events, but an interrupt or termination still ends it cleanly.
        if (options.headless && SDL_QuitRequested()) break;
        ++frame;
        std::vector<std::string> shots;
        if (script) shots = script->Apply(frame, engine);
        if (bot) bot->BeforeFrame(engine);
        const bool lastByCount = options.frames > 0 && frame >= options.frames;
        drewLast = !options.headless || !shots.empty() || (lastByCount && !options.screenshotFile.empty());

        const float seconds = options.headless ? kVirtualFrame : pacer.BeginFrame();
        engine.Frame(seconds, drewLast);
        for (const auto& shot : shots)
            if (!Save(engine, shot)) return finish(1);
        if (bot) {
            bot->AfterFrame();
            if (bot->Done()) break;
        }
        if (lastByCount) break;
        if (!options.headless) pacer.WaitForNextFrame(engine.time.targetFrameRate);
    }
    if (!options.screenshotFile.empty()) {
        if (!drewLast) engine.render().Render(engine);
        if (!Save(engine, options.screenshotFile)) return finish(1);
    }
    if (bot) {
        const auto wall = std::chrono::steady_clock::now() - started;
        bot->PrintSummary(frame, std::chrono::duration_cast<std::chrono::milliseconds>(wall).count());
    }
    return finish(engine.ExitStatus());
}

}  // namespace app
