#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameFixture.h"

namespace app {
namespace {

enum class Screen { Menu, Play, Pause, GameOver, Store };

const char* NameOf(Screen screen) {
    switch (screen) {
        case Screen::Menu:
            return "Menu";
        case Screen::Play:
            return "Play";
        case Screen::Pause:
            return "Pause";
        case Screen::GameOver:
            return "GameOver";
        case Screen::Store:
            return "Store";
    }
    return "?";
}

struct Case {
    int width;
    int height;
    Screen screen;
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << NameOf(c.screen) << " at " << c.width << "x" << c.height;
    }
};

// Labels each screen must show, so the search for visible labels cannot quietly find none.
std::vector<std::string> MustShow(Screen screen) {
    switch (screen) {
        case Screen::Menu:
            return {"BestLabel", "CoinLabel", "Hint", "HomeTabButtonCaption", "StoreTabButtonCaption"};
        case Screen::Play:
            return {"ScoreLabel"};
        case Screen::Pause:
            return {"PausePanelTitle", "ResumeButtonCaption", "RestartButtonCaption", "HomeButtonCaption"};
        case Screen::GameOver:
            return {"GameOverPanelTitle", "ScoreCaption", "GameOverScore", "ContinueButtonCaption"};
        case Screen::Store:
            return {"StorePanelTitle", "StoreCoinLabel", "CoinsTabSelectedCaption", "BottlesTabCaption"};
    }
    return {};
}

// A box of frame pixels, x from the left and y from the top, as the frame is read back.
struct Box {
    int x0, y0, x1, y1;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
    Box Overlap(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

bool IsBelow(const engine::GameObject& object, const engine::GameObject& ancestor) {
    for (const engine::Transform* t = object.transform.Parent(); t; t = t->Parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// The real scene at one window size, driven to one screen, drawn by the software renderer. Every label a
// player can see there must put text on the frame: its box differs from the same frame drawn without text.
class LabelsAtEverySize : public game::testing::GameFixture, public ::testing::WithParamInterface<Case> {
protected:
    LabelsAtEverySize() : GameFixture(7, GetParam().width, GetParam().height, Scene::WholeGame) {}

    void Reach(Screen screen) {
        switch (screen) {
            case Screen::Menu:
                break;
            case Screen::Play:
                Press("PlayButton");
                break;
            case Screen::Pause:
                Press("PlayButton");
                RunSeconds(0.5f);
                Press("PauseButton");
                break;
            case Screen::GameOver:
                Press("PlayButton");
                // Enough points for the continue offer, so the game-over card stays up.
                Score().UpdateScore(12);
                Manager().GameOver();
                break;
            case Screen::Store:
                Press("StoreButton");
                break;
        }
        // Pop-ups and fades settle.
        RunSeconds(1.5f);
    }

    // Frame pixels of a screen rectangle (y up from the screen's bottom edge, which may lie above a bar),
    // cut to the screen.
    Box FrameBox(const engine::Rect& r) {
        const SDL_Rect& screen = engine_.render().ScreenArea();
        const int bottom = screen.y + screen.h;
        const Box box{screen.x + static_cast<int>(std::floor(r.x)),
                      bottom - static_cast<int>(std::ceil(r.y + r.height)),
                      screen.x + static_cast<int>(std::ceil(r.x + r.width)),
                      bottom - static_cast<int>(std::floor(r.y))};
        return box.Overlap({screen.x, screen.y, screen.x + screen.w, bottom});
    }
    Box FrameBox(const engine::RectTransform& rect) { return FrameBox(engine_.ui().ScreenRect(rect)); }

    // Where the label's rendered text lies in its rectangle, as Text places it.
    Box TextBox(const engine::Text& text, const engine::RectTransform& rect) {
        const engine::Rect r = engine_.ui().ScreenRect(rect);
        const auto w = static_cast<float>(text.RenderedWidth());
        const auto h = static_cast<float>(text.RenderedHeight());
        const int column = static_cast<int>(text.alignment) % 3;
        const int row = static_cast<int>(text.alignment) / 3;
        const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
        const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
        return FrameBox(engine::Rect{x, y, w, h});
    }

    struct Label {
        const engine::Text* text;
        Box box;
    };

    // Labels drawn (at least once, so their text is rendered) with enough alpha to be read, their text at
    // most half hidden under any one opaque element drawn later.
    std::vector<Label> VisibleLabels() {
        const std::vector<engine::UiSystem::Element> elements = engine_.ui().Elements();
        std::vector<Label> labels;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const engine::GameObject& object = *elements[i].object;
            const auto* text = object.GetComponent<engine::Text>();
            const auto* rect = object.GetComponent<engine::RectTransform>();
            if (!text || !rect || !text->enabled() || text->DrawColor(elements[i].alpha).a < 0.3f) continue;
            if (text->text.find_first_not_of(" \n") == std::string::npos) continue;
            const Box box = TextBox(*text, *rect);
            if (box.Empty()) continue;
            bool covered = false;
            for (std::size_t j = i + 1; j < elements.size() && !covered; ++j) {
                const engine::GameObject& above = *elements[j].object;
                const auto* image = above.GetComponent<engine::Image>();
                const auto* aboveRect = above.GetComponent<engine::RectTransform>();
                covered = image && aboveRect && image->enabled() && !IsBelow(above, object) &&
                          image->DrawColor(elements[j].alpha).a >= 0.9f &&
                          2 * FrameBox(*aboveRect).Overlap(box).Area() >= box.Area();
            }
            if (!covered) labels.push_back({text, box});
        }
        return labels;
    }

    std::vector<std::uint8_t> DrawFrame() {
        engine_.render().Render(engine_);
        return engine_.render().ReadPixels();
    }
};

TEST_P(LabelsAtEverySize, EveryVisibleLabelPutsTextOnTheFrame) {
    const Case c = GetParam();
    Reach(c.screen);
    ASSERT_EQ(engine_.render().OutputWidth(), c.width);
    ASSERT_EQ(engine_.render().OutputHeight(), c.height);
    const std::vector<std::uint8_t> with = DrawFrame();
    const std::vector<Label> labels = VisibleLabels();
    for (const std::string& name : MustShow(c.screen))
        ASSERT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [&](const Label& l) { return l.text->gameObject().name == name; }))
            << name << " is not among the visible labels";

    std::vector<engine::Text*> shown;
    shown.reserve(labels.size());
    for (const Label& label : labels) shown.push_back(const_cast<engine::Text*>(label.text));
    for (engine::Text* text : shown) text->SetEnabled(false);
    const std::vector<std::uint8_t> without = DrawFrame();
    for (engine::Text* text : shown) text->SetEnabled(true);
    ASSERT_EQ(with.size(), static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4);
    ASSERT_EQ(without.size(), with.size());

    std::ostringstream missing;
    for (const Label& label : labels) {
        int inked = 0;
        for (int y = label.box.y0; y < label.box.y1; ++y) {
            for (int x = label.box.x0; x < label.box.x1; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * c.width + x) * 4;
                int difference = 0;
                for (int channel = 0; channel < 3; ++channel)
                    difference += std::abs(with[at + channel] - without[at + channel]);
                if (difference > 24) ++inked;
            }
        }
        // Glyphs cover well over a twentieth of the text they are rendered in.
        const int needed = std::max(1, label.box.Area() / 20);
        if (inked < needed)
            missing << " " << label.text->gameObject().name << " \"" << label.text->text << "\" (" << inked
                    << " of " << needed << " pixels)";
    }
    EXPECT_TRUE(missing.str().empty()) << "labels without text on the frame:" << missing.str();
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    // The last is a landscape window: the portrait screen between bars.
    for (const auto& [w, h] : {std::pair{546, 972}, {648, 1152}, {720, 1280}, {1080, 1920}, {1280, 720}})
        for (Screen s : {Screen::Menu, Screen::Play, Screen::Pause, Screen::GameOver, Screen::Store})
            cases.push_back({w, h, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndScreens, LabelsAtEverySize, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(NameOf(info.param.screen)) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace app
