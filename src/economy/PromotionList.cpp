/*
 * Turns the promotion document into aligned lists and picks a game from them by a count. Next
 * keeps no state, so the caller has to store `nextCount` for the rotation to move on.
 */
#include "economy/PromotionList.h"

#include <cassert>

namespace economy {

namespace {

const std::string* TextEntry(const platform::docdb::DocMap& game, const char* key) {
    auto it = game.find(key);
    // Null stands for a missing key as well as for a value that is not text.
    return it == game.end() ? nullptr : it->second.AsText();
}

}  // namespace

void PromotionList::Append(const platform::docdb::DocMap& document, std::vector<std::string>& skipped) {
    for (const auto& [name, value] : document) {
        const platform::docdb::DocMap* game = value.AsMap();
        const std::string* video = game ? TextEntry(*game, "Image") : nullptr;
        const std::string* store = game ? TextEntry(*game, "Url") : nullptr;
        const std::string* icon = game ? TextEntry(*game, "AppImage") : nullptr;
        if (!video || !store || !icon) {
            skipped.push_back(name);
            continue;
        }
        ourgamename.push_back(name);
        ourgameVideoUrl.push_back(*video);
        ourgameAppUrl.push_back(*store);
        ourgameimageAppUrl.push_back(*icon);
    }
}

PromotionList::Pick PromotionList::Next(int storedCount, std::size_t games) {
    assert(games > 0 && "PromotionList::Next needs at least one game");
    // With 3 games, count 2 gives index 2 and next count 3; count 3 then fails the test and gives
    // index 0 and next count 1. A negative count also starts again at the first game.
    if (storedCount >= 0 && static_cast<std::size_t>(storedCount) < games)
        return {static_cast<std::size_t>(storedCount), storedCount + 1};
    return {0, 1};
}

}  // namespace economy
