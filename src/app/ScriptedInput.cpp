#include "app/ScriptedInput.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/PointerTaps.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace app {

namespace {

ScriptedInput::Action ParseAction(std::istringstream& in, const std::string& verb) {
    if (verb == "tap") {
        float x = -1.0f;
        float y = -1.0f;
        if (!(in >> x >> y) || x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f)
            throw std::invalid_argument("tap needs X and Y between 0 and 1");
        return ScriptedInput::Tap{{x, y}};
    }
    if (verb != "press" && verb != "key" && verb != "screenshot")
        throw std::invalid_argument("unknown action '" + verb + "'");
    std::string word;
    if (!(in >> word)) throw std::invalid_argument(verb + " needs a name");
    if (verb == "press") return ScriptedInput::Press{word};
    if (verb == "key") return ScriptedInput::Key{word};
    return ScriptedInput::Screenshot{word};
}

}  // namespace

ScriptedInput ScriptedInput::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read input file " + path);
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

ScriptedInput ScriptedInput::Parse(const std::string& text) {
    ScriptedInput script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string first;
        if (!(in >> first) || first[0] == '#') continue;
        try {
            std::size_t used = 0;
            const long long frame = std::stoll(first, &used);
            if (used != first.size() || frame < 1)
                throw std::invalid_argument("frame must be a number from 1");
            std::string verb;
            if (!(in >> verb)) throw std::invalid_argument("missing action");
            Action action = ParseAction(in, verb);
            std::string extra;
            if (in >> extra) throw std::invalid_argument("unexpected '" + extra + "'");
            script.actions_.emplace(frame, std::move(action));
        } catch (const std::logic_error& e) {
            throw std::runtime_error("input line " + std::to_string(number) + ": " + e.what() + ": " + line);
        }
    }
    return script;
}

std::vector<std::string> ScriptedInput::Apply(long long frame, engine::Engine& engine) const {
    std::vector<std::string> screenshots;
    const auto [begin, end] = actions_.equal_range(frame);
    for (auto it = begin; it != end; ++it) {
        const Action& action = it->second;
        if (const auto* tap = std::get_if<Tap>(&action)) {
            // A point of the whole frame, bars included, reaches the game as a touch there would.
            const engine::RenderSystem& render = engine.render();
            TapScreen(engine, render.OutputToScreen({tap->at.x * static_cast<float>(render.OutputWidth()),
                                                     tap->at.y * static_cast<float>(render.OutputHeight())}));
        } else if (const auto* press = std::get_if<Press>(&action)) {
            if (!TapObject(engine, press->name))
                engine::LogWarning("input frame " + std::to_string(frame) + ": no active object named " +
                                   press->name);
        } else if (const auto* key = std::get_if<Key>(&action)) {
            engine.input.PushKeyDown(key->name);
        } else if (const auto* shot = std::get_if<Screenshot>(&action)) {
            screenshots.push_back(shot->file);
        }
    }
    return screenshots;
}

}  // namespace app
