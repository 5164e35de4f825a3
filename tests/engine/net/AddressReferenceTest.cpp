/*
 * Checks how ResolveReference joins a base address and a reference, driven by one table. Each row
 * runs as its own test case, which makes a single call and compares the whole resulting text, so
 * covering another rule takes only another row. Base and reference are printed when a row fails.
 */
#include "engine/net/AddressReference.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The table fills these by position, so their order matters: the two inputs first, then the
// expected result.
struct ReferenceCase {
    const char* base;
    const char* reference;
    const char* resolved;
};

class AddressReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(AddressReferenceTest, ResolvesAsABrowserWould) {
    const ReferenceCase& c = GetParam();
    EXPECT_EQ(ResolveReference(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
}

// Has several path segments, a parameter and a query, so the rows show which parts a reference
// replaces. For "../g" the last segment "d;p" and the query go, ".." removes "c", and "g" lands
// below "/b/". For "?y" the path with "d;p" stays and only the query changes. "../../../g" climbs
// one step more than there are folders and stops at the root, giving "/g".
constexpr const char* kRfcBase = "http://a/b/c/d;p?q";

// The examples of RFC 3986 section 5.4, then the game's own kinds of addresses and the refusals.
INSTANTIATE_TEST_SUITE_P(
    References, AddressReferenceTest,
    ::testing::Values(
        ReferenceCase{kRfcBase, "g:h", "g:h"}, ReferenceCase{kRfcBase, "g", "http://a/b/c/g"},
        ReferenceCase{kRfcBase, "./g", "http://a/b/c/g"}, ReferenceCase{kRfcBase, "g/", "http://a/b/c/g/"},
        ReferenceCase{kRfcBase, "/g", "http://a/g"}, ReferenceCase{kRfcBase, "//g", "http://g"},
        ReferenceCase{kRfcBase, "?y", "http://a/b/c/d;p?y"},
        ReferenceCase{kRfcBase, "g?y", "http://a/b/c/g?y"},
        ReferenceCase{kRfcBase, "#s", "http://a/b/c/d;p?q#s"},
        ReferenceCase{kRfcBase, "g#s", "http://a/b/c/g#s"}, ReferenceCase{kRfcBase, ";x", "http://a/b/c/;x"},
        ReferenceCase{kRfcBase, "", "http://a/b/c/d;p?q"}, ReferenceCase{kRfcBase, ".", "http://a/b/c/"},
        ReferenceCase{kRfcBase, "..", "http://a/b/"}, ReferenceCase{kRfcBase, "../g", "http://a/b/g"},
        ReferenceCase{kRfcBase, "../..", "http://a/"}, ReferenceCase{kRfcBase, "../../g", "http://a/g"},
        ReferenceCase{kRfcBase, "../../../g", "http://a/g"}, ReferenceCase{kRfcBase, "/./g", "http://a/g"},
        ReferenceCase{kRfcBase, "g.", "http://a/b/c/g."}, ReferenceCase{kRfcBase, "..g", "http://a/b/c/..g"},
        ReferenceCase{kRfcBase, "./../g", "http://a/b/g"},
        ReferenceCase{kRfcBase, "g/./h", "http://a/b/c/g/h"},
        ReferenceCase{kRfcBase, "g/../h", "http://a/b/c/h"},
        ReferenceCase{kRfcBase, "g?y/./x", "http://a/b/c/g?y/./x"},
        ReferenceCase{"file:///game/assets/ads/bottles.xml", "../clips/bottles%201.mp4",
                      "file:///game/assets/clips/bottles%201.mp4"},
        ReferenceCase{"http://127.0.0.1:8080/vast/wrapper.xml", "inline.xml?id=[ERRORCODE]",
                      "http://127.0.0.1:8080/vast/inline.xml?id=[ERRORCODE]"},
        ReferenceCase{"http://127.0.0.1:8080", "clip.mp4", "http://127.0.0.1:8080/clip.mp4"},
        ReferenceCase{"bottles.xml", "clip.mp4", ""}, ReferenceCase{kRfcBase, "my clip.mp4", ""},
        ReferenceCase{"http://a/b c", "g", ""}, ReferenceCase{kRfcBase, "g\nh", ""}));

}  // namespace
}  // namespace engine
