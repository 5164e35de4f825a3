#pragma once

#include <string>
#include <vector>

#include "platform/docdb/DocValue.h"

namespace economy {

// The promoted games as four parallel lists (entry i of each belongs to the same game), read from the
// promotion document, and the rule that picks the game to show from the stored rotation count.
struct PromotionList {
    std::vector<std::string> ourgamename;
    std::vector<std::string> ourgameVideoUrl;
    std::vector<std::string> ourgameAppUrl;
    std::vector<std::string> ourgameimageAppUrl;

    // Appends each field of the document in the order it is enumerated. A field that is not a map or
    // lacks one of "Image", "Url" and "AppImage" as text is skipped and named in `skipped`, so the
    // lists stay aligned.
    void Append(const platform::docdb::DocMap& document, std::vector<std::string>& skipped);
    std::size_t Size() const { return ourgamename.size(); }

    struct Pick {
        std::size_t index = 0;
        int nextCount = 1;
    };
    // Game n for a stored count n inside the list; the first game once the count has run past the end
    // (also after the list became shorter). Requires a non-empty list.
    static Pick Next(int storedCount, std::size_t games);
};

}  // namespace economy
