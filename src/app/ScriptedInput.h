#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Engine;
}

namespace app {

// A script of inputs by frame number, read from a file of lines:
//   FRAME tap X Y            a press at X, Y (0..1 across the whole frame, bars included, origin top-left),
//                            released next frame
//   FRAME press NAME         a tap on the centre of the active on-screen object of that name
//   FRAME key NAME           a key press (SDL key name in lower case, e.g. escape)
//   FRAME screenshot FILE    the frame is drawn and written as PNG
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
    using Action = std::variant<Tap, Press, Key, Screenshot>;

    // Throws std::runtime_error naming the line number of the first line it cannot read.
    static ScriptedInput Load(const std::string& path);
    static ScriptedInput Parse(const std::string& text);

    // Pushes the frame's input into the engine; returns the screenshots asked for on that frame.
    std::vector<std::string> Apply(long long frame, engine::Engine& engine) const;

private:
    std::multimap<long long, Action> actions_;
};

}  // namespace app
