#include "engine/core/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/anim/Tweener.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/KeyNames.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr int kMaxStepsPerFrame = 8;
constexpr double kStepEpsilon = 1e-9;
constexpr double kPhaseSnap = 1e-6;
// How long a headless frame waits for replies still being worked on before it goes on without them.
constexpr std::chrono::milliseconds kReplyWait{2000};

bool RepeatsWhileHeld(SDL_Keycode key) {
    return key == SDLK_BACKSPACE || key == SDLK_DELETE || key == SDLK_LEFT || key == SDLK_RIGHT;
}

}  // namespace

Engine::Engine(EngineOptions options)
    : random(options.seed),
      options_(std::move(options)),
      render_(std::make_unique<RenderSystem>(options_)),
      audio_(std::make_unique<AudioDevice>(options_)),
      physics_(std::make_unique<PhysicsWorld>()),
      ui_(std::make_unique<UiSystem>(*this)),
      tweens_(std::make_unique<Tweener>()),
      visibility_(std::make_unique<VisibilitySystem>()),
      settings_(std::make_unique<SettingsStore>(options_.dataDir)),
      scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
    // Components release bodies, sounds and textures through the subsystems, so the scene goes first.
    scene_.reset();
}

void Engine::Frame(float unscaledSeconds, bool render) {
    time.unscaledDeltaTime = unscaledSeconds;
    time.deltaTime = std::min(unscaledSeconds, time.maximumDeltaTime) * time.timeScale;
    time.unscaledTime += unscaledSeconds;
    time.time += time.deltaTime;
    ++time.frameCount;
    // The sound device opens once the first picture is out: loading the mixer and starting the device
    // take milliseconds the first frame need not wait for.
    if (time.frameCount == 2) audio_->Open();

    if (options_.headless && !mainThread.WaitForExpected(kReplyWait))
        LogWarning("a service reply is late; the frame goes on without it");
    mainThread.Drain();
    scene_->RunStarts();
    FixedSteps();
    ui_->ProcessPointer(input);
    scene_->RunUpdate();
    scene_->RunRoutines(time);
    tweens_->Update(time);
    scene_->RunLateUpdate();
    visibility_->Check(*this);
    if (render) render_->Render(*this);
    scene_->FlushDestroys();
    input.EndFrame();
}

void Engine::FixedSteps() {
    accumulator_ += time.deltaTime;
    int steps = 0;
    while (accumulator_ + kStepEpsilon >= time.fixedDeltaTime && steps < kMaxStepsPerFrame) {
        scene_->RunFixedUpdate();
        physics_->Step(*scene_, time.fixedDeltaTime);
        accumulator_ -= time.fixedDeltaTime;
        ++steps;
    }
    // Catch-up is clamped: after a stall the game slows down instead of bursting through steps.
    if (steps == kMaxStepsPerFrame) accumulator_ = 0.0;
    // Six frames of 1/60 s make five steps of 0.02 s only up to rounding; snapping the remainder that
    // is left at such a meeting point keeps the rounding from drifting the steps' phase over a long run.
    if (std::abs(accumulator_) < kPhaseSnap) accumulator_ = 0.0;
}

bool Engine::PollEvents() {
    SDL_Event event;
    bool open = true;
    const RenderSystem& render = *render_;
    // Mouse coordinates are window points and touches fractions of the window; both become output pixels
    // (more than points on a high-density display), then points of the screen between the bars. Sizes are
    // read per event: a resize may come first in the same batch.
    auto toScreen = [&](float x, float y) {
        int windowWidth = render.OutputWidth();
        int windowHeight = render.OutputHeight();
        if (SDL_Window* window = render.Window()) SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        const float sx = windowWidth > 0 ? static_cast<float>(render.OutputWidth()) / windowWidth : 1.0f;
        const float sy = windowHeight > 0 ? static_cast<float>(render.OutputHeight()) / windowHeight : 1.0f;
        return render.OutputToScreen({x * sx, y * sy});
    };
    auto touchToScreen = [&](float x, float y) {
        return render.OutputToScreen({x * render.OutputWidth(), y * render.OutputHeight()});
    };
    // Phones show their keyboard only while text input is on, so it is on exactly while a field has focus.
    const bool typing = ui_->Focused() != nullptr;
    if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (typing) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                    input.PushPointerDown(toScreen(event.button.x, event.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                    input.PushPointerUp(toScreen(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID)
                    input.PushPointerMove(toScreen(event.motion.x, event.motion.y));
                break;
            case SDL_FINGERDOWN:
                input.PushPointerDown(touchToScreen(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERUP:
                input.PushPointerUp(touchToScreen(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                input.PushPointerMove(touchToScreen(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_MOUSEWHEEL: {
                const int turned =
                    event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                input.PushWheel(static_cast<float>(turned));
                break;
            }
            case SDL_KEYDOWN:
                // A held key acts once, except the keys that edit text, which repeat as people expect.
                if (!event.key.repeat || RepeatsWhileHeld(event.key.keysym.sym))
                    input.PushKeyDown(KeyName(event.key.keysym.sym));
                break;
            case SDL_TEXTINPUT:
                input.PushText(event.text.text);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0;
                    int h = 0;
                    SDL_GetRendererOutputSize(render_->Sdl(), &w, &h);
                    render_->Resize(w, h);
                }
                break;
            default:
                break;
        }
    }
    return open;
}

bool Engine::SaveScreenshot(const std::string& pngPath) { return render_->SavePng(pngPath); }

}  // namespace engine
