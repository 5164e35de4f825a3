#pragma once

// The engine: owns the clock, input, the scene and the subsystems, and runs one frame at a time.
//
// Frame order (Engine::Frame):
//   1. main-thread queue drained (service replies, downloads), pending Start calls
//   2. fixed steps: while the accumulator of scaled time holds a step of Time::fixedDeltaTime:
//      FixedUpdate on every behaviour, transforms pushed to bodies, one Box2D step, bodies written back
//      to transforms, then the step's contact-begin events dispatched as OnCollisionEnter2D
//   3. user interface takes this frame's pointer events (button clicks)
//   4. Update on every behaviour, then routines resumed, then tweens advanced
//   5. LateUpdate, then the visibility check (OnBecameInvisible)
//   6. render, only when asked (headless runs draw only the frames they capture)
//   7. deferred destroys, input cleared
//
// Ownership: the Scene owns GameObjects, objects own components, the PhysicsWorld owns Box2D bodies on
// behalf of the Rigidbody2D components. Subsystems are reached from a component through engine().

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class PhysicsWorld;
class RenderSystem;
class Camera;
class UiSystem;
class Tweener;
class AudioDevice;
class VisibilitySystem;
class SettingsStore;

struct EngineOptions {
    bool headless = true;  // dummy video and audio drivers, offscreen target, virtual clock
    int width = 720;       // window or offscreen target size in pixels
    int height = 1280;
    // A window as large as the display's usable area allows, with a margin, in the shape width x height.
    bool fitWindowToDisplay = false;
    // The shape the game's screen keeps inside the output (e.g. 720 x 1280): where the output's shape
    // differs, the screen is centred with bars beside it or above and below it. Zero: the whole output.
    Vec2 screenShape{};
    std::string title = "Pillar Hop";
    std::string assetsDir;  // empty: the build's assets folder
    std::string dataDir;    // settings and service files; empty keeps settings in memory
    std::uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    Time time;
    Input input;
    MainThreadQueue mainThread;
    Random random;

    const EngineOptions& options() const { return options_; }
    Scene& scene() { return *scene_; }
    PhysicsWorld& physics() { return *physics_; }
    RenderSystem& render() { return *render_; }
    UiSystem& ui() { return *ui_; }
    Tweener& tweens() { return *tweens_; }
    AudioDevice& audio() { return *audio_; }
    SettingsStore& settings() { return *settings_; }

    // The camera the game is seen through; the first Camera that becomes live claims it.
    Camera* mainCamera = nullptr;

    // Runs one frame of `unscaledSeconds` real time (headless: exactly 1/60 s). Draws it when `render`.
    void Frame(float unscaledSeconds, bool render);
    // Window mode: translates pending SDL events into input; returns false once the window asks to close.
    bool PollEvents();
    bool SaveScreenshot(const std::string& pngPath);

    // Ends the run after this frame; `exitStatus` is what the program answers (the first failing one
    // stands when several parts quit).
    void Quit(int exitStatus = 0) {
        quitRequested_ = true;
        if (exitStatus_ == 0) exitStatus_ = exitStatus;
    }
    bool QuitRequested() const { return quitRequested_; }
    int ExitStatus() const { return exitStatus_; }

private:
    void FixedSteps();

    EngineOptions options_;
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<Tweener> tweens_;
    std::unique_ptr<VisibilitySystem> visibility_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Scene> scene_;
    double accumulator_ = 0.0;
    bool quitRequested_ = false;
    int exitStatus_ = 0;
};

}  // namespace engine
