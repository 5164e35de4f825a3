#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// A script of inputs by frame number, read from a file of lines:
//   FRAME tap X Y            a press at X, Y (0..1 across the whole frame, bars included, origin top-left),
//                            released next frame
//   FRAME press NAME         a tap on the centre of the active on-screen object of that name, a button
//                            or one that holds a button
//   FRAME key NAME           a key press (an SDL key name, e.g. escape, space, a, backspace)
//   FRAME type TEXT          TEXT (the rest of the line, spaces inside kept) typed into the focused field
//   FRAME scroll X Y DY      the mouse wheel turned DY notches (a whole number, not 0; positive away from
//                            the player) with the pointer at X, Y
//   FRAME drag X0 Y0 X1 Y1 N a press at X0, Y0 moved evenly to X1, Y1 over N frames (1 to 600) and
//                            released there, on frame FRAME + N
//   FRAME screenshot FILE    the frame is drawn and written as PNG (FILE ends in .png)
// Blank lines and lines starting with # are skipped.
class ScriptedInput {
public:
    struct Tap {
        engine::Vec2 at;
    };
    struct Press {
        std::string name;
    };
    struct Key {
        std::string name;
    };
    struct Screenshot {
        std::string file;
    };
    struct Type {
        std::string text;
    };
    struct Wheel {
        engine::Vec2 at;
        int notches;
    };
    // One frame of a drag: the pointer pressed, moved or released at a point.
    struct Pointer {
        enum class Phase { Down, Move, Up };
        engine::Vec2 at;
        Phase phase;
    };
    using Action = std::variant<Tap, Press, Key, Screenshot, Type, Wheel, Pointer>;

    static constexpr int kLongestDrag = 600;

    // Throw std::runtime_error naming the line number of the first line they cannot read.
    static ScriptedInput Load(const std::string& path);
    static ScriptedInput Parse(const std::string& text);

    // Throws std::runtime_error naming the first `press` line whose name no button of the built scene
    // has (on the object of that name or below it). The scene is the one list of what can be pressed, so the
    // two cannot drift apart; every screen is built before the first frame, hidden or not.
    void CheckPresses(const engine::Scene& scene) const;

    // Pushes the frame's input into the engine; returns the screenshots asked for on that frame.
    std::vector<std::string> Apply(long long frame, engine::Engine& engine) const;

private:
    struct Step {
        int line;
        Action action;
    };
    std::multimap<long long, Step> steps_;
};

}  // namespace app
