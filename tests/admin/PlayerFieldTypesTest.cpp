/*
 * Holds PlayerFieldTypes::Check to the documents the economy code produces, so a field added there
 * fails here until the check knows its type. Check returns an empty text for a document it accepts
 * and otherwise a message with the field's name in double quotes.
 */
#include "admin/PlayerFieldTypes.h"

#include <gtest/gtest.h>

#include "economy/FirebaseData.h"
#include "economy/ItemCatalog.h"

namespace admin {
namespace {

using platform::docdb::DocMap;
using platform::docdb::DocValue;

// The check knows every field the game writes to a player document, in the type it writes it.
TEST(PlayerFieldTypesTest, KnowsEveryFieldTheGameWritesInItsType) {
    DocMap player = economy::FirebaseData::NewPlayer(std::string("Ann"), "A1B2").ToDocument();
    for (const auto& [field, value] : economy::ItemCatalog::StarterGrant("Cube01")) player[field] = value;
    EXPECT_EQ(PlayerFieldTypes::Check(player), "");
    for (const auto& [field, value] : player) {
        // Only one field of a fresh copy is spoiled per pass, so the complaint has to be about
        // that field. A boolean counts as wrong here because none of these fields is one.
        DocMap wrong = player;
        wrong[field] = DocValue(true);
        EXPECT_NE(PlayerFieldTypes::Check(wrong).find('"' + field + '"'), std::string::npos) << field;
    }
}

TEST(PlayerFieldTypesTest, PaidAdvertShowingsAreAListOfTexts) {
    using platform::docdb::DocArray;
    EXPECT_EQ(PlayerFieldTypes::Check({{"AdRewards", DocValue(DocArray{DocValue(std::string("a1-7"))})}}),
              "");
    EXPECT_NE(PlayerFieldTypes::Check({{"AdRewards", DocValue(DocArray{DocValue(std::int64_t{7})})}}), "");
    EXPECT_NE(PlayerFieldTypes::Check({{"AdRewards", DocValue(std::string("a1-7"))}}), "");
}

}  // namespace
}  // namespace admin
