/*
 * Turns slash-separated paths into checked segments and joins segments back into text.
 * ParseDocument strips the project's root from a full name and hands the rest to ParseRelative,
 * which splits it and has the segments checked. Path, Parent and Full go the other way.
 */
#include "server/DocumentName.h"

#include "server/DocumentErrors.h"

namespace server {
namespace {

constexpr std::size_t kMaxSegmentBytes = 1500;

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> segments;
    // The root has no segments; without this the loop would give it one empty segment, which
    // CheckSegments refuses.
    if (path.empty()) return segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // Empty pieces are kept, so "a//b" and "a/" reach CheckSegments with an empty segment and
        // are refused there.
        segments.push_back(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

void CheckSegments(const std::vector<std::string>& segments, const std::string& shown) {
    for (const std::string& segment : segments) {
        if (segment.empty() || segment.size() > kMaxSegmentBytes || segment == "." || segment == "..") {
            throw document_errors::InvalidArgument("invalid document path \"" + shown + "\"");
        }
    }
}

}  // namespace

std::string DocumentName::Path() const {
    std::string path;
    for (std::size_t i = 0; i < segments.size(); ++i) path += (i ? "/" : "") + segments[i];
    return path;
}

std::string DocumentName::Parent() const {
    std::string parent;
    // Written as i + 1 < size() because size() - 1 would wrap around when there are no segments.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) parent += (i ? "/" : "") + segments[i];
    return parent;
}

std::string DocumentName::Root(const std::string& project) {
    return "projects/" + project + "/databases/(default)/documents";
}

std::string DocumentName::Full() const { return Root(project) + "/" + Path(); }

DocumentName DocumentName::ParseRelative(const std::string& project, const std::string& path) {
    DocumentName name{project, Split(path)};
    CheckSegments(name.segments, path);
    return name;
}

DocumentName DocumentName::ParseDocument(const std::string& fullName, const std::string& project) {
    const std::string root = Root(project) + "/";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (fullName.rfind(root, 0) != 0) {
        throw document_errors::InvalidArgument("document name \"" + fullName + "\" is not in project " +
                                               project);
    }
    DocumentName name = ParseRelative(project, fullName.substr(root.size()));
    // Zero is even, so IsDocument() alone would accept the root.
    if (name.segments.empty() || !name.IsDocument()) {
        throw document_errors::InvalidArgument("\"" + fullName + "\" does not name a document");
    }
    return name;
}

}  // namespace server
