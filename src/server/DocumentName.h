#pragma once

#include <string>
#include <vector>

namespace server {

// A document's or a collection's place below a project's root: "PlayerId/Ann_1F2E" (a document: an even
// number of segments) or "PlayerId/Ann_1F2E/scores" (a collection). Parsed from full names
// ("projects/P/databases/(default)/documents/...") and from the paths after ".../documents/".
struct DocumentName {
    std::string project;
    // Segments below the root; never empty, none empty, none holding '/'.
    std::vector<std::string> segments;

    bool IsDocument() const { return segments.size() % 2 == 0; }
    // "a/b/c/d"
    std::string Path() const;
    // The collection path a document is listed under ("a/b/c" for "a/b/c/d").
    std::string Parent() const;
    const std::string& Id() const { return segments.back(); }
    const std::string& TopCollection() const { return segments.front(); }
    // "projects/P/databases/(default)/documents/a/b"
    std::string Full() const;

    // Throws ApiError INVALID_ARGUMENT for anything but a well-formed name of a document in that
    // project.
    static DocumentName ParseDocument(const std::string& fullName, const std::string& project);
    // The path after ".../documents/" ("" is the root); throws for empty segments.
    static DocumentName ParseRelative(const std::string& project, const std::string& path);
    static std::string Root(const std::string& project);
};

}  // namespace server
