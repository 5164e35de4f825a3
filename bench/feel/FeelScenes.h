#pragma once

#include <map>
#include <string>

#include "engine/core/Engine.h"

// The game's screens reached the way a player reaches them, and the measures of how the game feels that
// bench_feel and bench_speed both print: a drawn frame beside the same frame drawn with copies only, and
// how late a tap's jump force acts.
namespace bench {

inline constexpr float kFrame = 1.0f / 60.0f;

// 720 x 1280 on a fresh data folder named `folder` in the temporary folder, seed 7.
engine::EngineOptions FreshOptions(const std::string& folder);

// While an advert is on screen: taps its close control once it offers it, as a player would, and answers
// true. Interstitials come at the end of loading and at each press of Play, over the screen a row is
// named after.
bool TapAdvertClose(engine::Engine& engine);

// Each builds the whole game scene on `engine` first; the menu, the store and play with any interstitial
// closed.
void ToConsent(engine::Engine& engine);  // a fresh player's consent question over the menu
void ToMenu(engine::Engine& engine);     // the question answered, the logo and the rays under way
void ToStore(engine::Engine& engine);
void ToPlay(engine::Engine& engine);  // mid-jump: the piece high on its arc, its trail behind it

// Medians of `frames` draws of the engine's current frame, as the game draws it and with copies only.
struct DrawnFrame {
    double drawnMs = 0.0;
    double copiesMs = 0.0;
};
DrawnFrame MeasureDrawnFrame(engine::Engine& engine, int frames);

// Over `games` games of the seeded bot: for each jump, the physics step after the tap's input in which
// its force acted (1 = the first) and the frame (0 = the input's own).
struct TapLatency {
    std::map<long long, long long> stepsLate;
    std::map<long long, long long> framesLate;
    long long taps = 0;
    double MeanSteps() const;
};
TapLatency MeasureTapLatency(int games);

}  // namespace bench
