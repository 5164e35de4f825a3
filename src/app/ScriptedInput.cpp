/*
 * Reads a script of timed input and feeds it to the engine frame by frame. Parse checks a line
 * completely before storing its steps under their frame numbers, and stops at the first bad line.
 * CheckPresses then compares the button names with a built scene, and Apply is called with a frame
 * number to queue that frame's input. Screenshots are not taken here: Apply returns their file
 * names to its caller.
 */
#include "app/ScriptedInput.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/PointerTaps.h"
#include "app/ScreenshotFile.h"
#include "engine/core/Engine.h"
#include "engine/core/KeyNames.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"

namespace app {

namespace {

// Coordinates are fractions of the whole frame, with 0 and 1 both allowed. Like the other readers
// it throws a logic_error type, which Parse catches to add the line number.
engine::Vec2 ReadPoint(std::istringstream& in, const std::string& verb) {
    float x = -1.0f;
    float y = -1.0f;
    if (!(in >> x >> y) || x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f)
        throw std::invalid_argument(verb + " needs X and Y between 0 and 1");
    return {x, y};
}

// Reads a whole word first, so "5x" or "2.5" is refused instead of being taken as 5 or 2. `what`
// is the complete error text.
int ReadWhole(std::istringstream& in, const std::string& what) {
    std::string word;
    if (!(in >> word)) throw std::invalid_argument(what);
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(word, &used);
    } catch (const std::logic_error&) {
        throw std::invalid_argument(what);
    }
    if (used != word.size()) throw std::invalid_argument(what);
    return value;
}

// A drag, one step per frame from its first: pressed, moved along, released at the end.
std::vector<std::pair<long long, ScriptedInput::Action>> ParseDrag(std::istringstream& in, long long frame) {
    using Pointer = ScriptedInput::Pointer;
    const engine::Vec2 from = ReadPoint(in, "drag");
    const engine::Vec2 to = ReadPoint(in, "drag");
    const std::string rule =
        "drag needs a number of frames from 1 to " + std::to_string(ScriptedInput::kLongestDrag);
    const int frames = ReadWhole(in, rule);
    if (frames < 1 || frames > ScriptedInput::kLongestDrag) throw std::invalid_argument(rule);
    std::vector<std::pair<long long, ScriptedInput::Action>> steps;
    steps.emplace_back(frame, Pointer{from, Pointer::Phase::Down});
    // A drag of 4 frames from frame 10 presses at 10, moves at 11, 12 and 13 (t 0.25, 0.5, 0.75)
    // and releases at 14. With 1 frame it presses at 10 and releases at 11, with no move between.
    for (int k = 1; k <= frames; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(frames);
        const engine::Vec2 at{engine::LerpUnclamped(from.x, to.x, t), engine::LerpUnclamped(from.y, to.y, t)};
        steps.emplace_back(frame + k, Pointer{at, k == frames ? Pointer::Phase::Up : Pointer::Phase::Move});
    }
    return steps;
}

ScriptedInput::Action ParseAction(std::istringstream& in, const std::string& verb) {
    if (verb == "tap") return ScriptedInput::Tap{ReadPoint(in, verb)};
    if (verb == "scroll") {
        const engine::Vec2 at = ReadPoint(in, verb);
        const std::string rule = "scroll needs DY, a whole number of notches from -100 to 100 other than 0";
        const int notches = ReadWhole(in, rule);
        if (notches == 0 || notches < -100 || notches > 100) throw std::invalid_argument(rule);
        return ScriptedInput::Wheel{at, notches};
    }
    if (verb == "type") {
        std::string text;
        // Takes the rest of the line, so inner and trailing spaces are kept and nothing is left
        // for Parse to call unexpected.
        std::getline(in, text);
        // For blank text the search gives npos, which erases everything and leads to the error
        // below.
        text.erase(0, text.find_first_not_of(" \t"));
        if (text.empty()) throw std::invalid_argument("type needs the text to type");
        // Bytes from 0x80 up pass, so UTF-8 text is accepted. The unsigned parameter matters: as
        // negative chars they would count as below 0x20.
        if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            throw std::invalid_argument("type takes printable text only");
        return ScriptedInput::Type{text};
    }
    // Checked before reading the name, so a misspelt verb is reported as unknown and not as
    // lacking a name.
    if (verb != "press" && verb != "key" && verb != "screenshot")
        throw std::invalid_argument("unknown action '" + verb + "'");
    std::string word;
    if (!(in >> word)) throw std::invalid_argument(verb + " needs a name");
    if (verb == "press") return ScriptedInput::Press{word};
    if (verb == "key") {
        auto key = engine::KnownKeyName(word);
        if (!key)
            throw std::invalid_argument("unknown key '" + word + "' (SDL key names: escape, space, a, ...)");
        return ScriptedInput::Key{std::move(*key)};
    }
    if (!IsScreenshotFile(word))
        throw std::invalid_argument("screenshot '" + word + "' " + kScreenshotFileRule);
    return ScriptedInput::Screenshot{word};
}

// A press taps the centre of what it names: a button, or an element laid over one (a tab's slot).
bool HoldsButton(const engine::GameObject& object) {
    if (object.GetComponent<engine::Button>()) return true;
    const auto& children = object.transform.Children();
    return std::any_of(children.begin(), children.end(),
                       [](const engine::Transform* child) { return HoldsButton(child->gameObject()); });
}

}  // namespace

ScriptedInput ScriptedInput::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read input file " + path);
    std::stringstream text;
    // An empty file gives empty text and so a script without steps.
    text << file.rdbuf();
    return Parse(text.str());
}

ScriptedInput ScriptedInput::Parse(const std::string& text) {
    ScriptedInput script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the numbers in errors match those in an editor.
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
            std::vector<std::pair<long long, Action>> steps;
            if (verb == "drag") {
                steps = ParseDrag(in, frame);
            } else {
                steps.emplace_back(frame, ParseAction(in, verb));
            }
            std::string extra;
            if (in >> extra) throw std::invalid_argument("unexpected '" + extra + "'");
            // Reached only when the whole line is good. Keyed by frame, so the script's lines need
            // not be in time order.
            for (auto& [at, action] : steps) script.steps_.emplace(at, Step{number, std::move(action)});
        } catch (const std::logic_error& e) {
            throw std::runtime_error("input line " + std::to_string(number) + ": " + e.what() + ": " + line);
        }
    }
    return script;
}

void ScriptedInput::CheckPresses(const engine::Scene& scene) const {
    for (const auto& [frame, step] : steps_) {
        const auto* press = std::get_if<Press>(&step.action);
        if (!press) continue;
        // Inactive objects count, as a press may aim at a screen that opens later. Where several
        // share the name, one that holds a button is enough.
        const auto named = scene.FindAllIncludingInactive(press->name);
        if (std::none_of(named.begin(), named.end(),
                         [](const engine::GameObject* o) { return HoldsButton(*o); }))
            throw std::runtime_error("input line " + std::to_string(step.line) +
                                     ": the game has no button named '" + press->name +
                                     "' (README.md lists the names for press)");
    }
}

std::vector<std::string> ScriptedInput::Apply(long long frame, engine::Engine& engine) const {
    std::vector<std::string> screenshots;
    // A frame without steps gives an empty range, and nothing is queued.
    const auto [begin, end] = steps_.equal_range(frame);
    // A point of the whole frame, bars included, reaches the game as a touch there would.
    const engine::RenderSystem& render = engine.render();
    const auto screen = [&render](engine::Vec2 at) {
        return render.OutputToScreen({at.x * static_cast<float>(render.OutputWidth()),
                                      at.y * static_cast<float>(render.OutputHeight())});
    };
    for (auto it = begin; it != end; ++it) {
        const Action& action = it->second.action;
        if (const auto* tap = std::get_if<Tap>(&action)) {
            TapScreen(engine, screen(tap->at));
        } else if (const auto* wheel = std::get_if<Wheel>(&action)) {
            // Moves the pointer first, so the wheel turns over the given point.
            engine.input.PushPointerMove(screen(wheel->at));
            engine.input.PushWheel(static_cast<float>(wheel->notches));
        } else if (const auto* pointer = std::get_if<Pointer>(&action)) {
            const engine::Vec2 at = screen(pointer->at);
            engine.input.PushPointerMove(at);
            if (pointer->phase == Pointer::Phase::Down) engine.input.PushPointerDown(at);
            if (pointer->phase == Pointer::Phase::Up) engine.input.PushPointerUp(at);
        } else if (const auto* press = std::get_if<Press>(&action)) {
            // The object may exist but be inactive on this frame. That is only a warning, and the
            // script carries on.
            if (!TapObject(engine, press->name))
                engine::LogWarning("input frame " + std::to_string(frame) + ": no active object named " +
                                   press->name);
        } else if (const auto* key = std::get_if<Key>(&action)) {
            engine.input.PushKeyDown(key->name);
        } else if (const auto* typed = std::get_if<Type>(&action)) {
            engine.input.PushText(typed->text);
        } else if (const auto* shot = std::get_if<Screenshot>(&action)) {
            screenshots.push_back(shot->file);
        }
    }
    return screenshots;
}

}  // namespace app
