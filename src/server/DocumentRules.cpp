/*
 * Decides whether a caller may read or write a document; a refusal is thrown, and a plain return
 * means permitted. The operator passes before the name is looked at. For others the first segments
 * decide, so the name needs at least one.
 */
#include "server/DocumentRules.h"

#include <array>

#include "server/DocumentErrors.h"

namespace server {
namespace {

constexpr std::array<const char*, 4> kReadable = {"PlayerId", "PlayerNames", "Catalog", "OurGame"};

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first, as the unsigned subtraction would wrap for a shorter text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void DocumentRules::CheckRead(const DocumentCaller& caller, const DocumentName& name) {
    if (caller.isOperator) return;
    for (const char* collection : kReadable) {
        if (name.TopCollection() == collection) return;
    }
    throw document_errors::PermissionDenied("Missing or insufficient permissions to read " + name.Path());
}

void DocumentRules::CheckWrite(const DocumentCaller& caller, const DocumentName& name) {
    if (caller.isOperator) return;
    const std::string& top = name.TopCollection();
    if (caller.playFabId && name.segments.size() >= 2) {
        const std::string& id = name.segments[1];
        // The "_" stops a match on part of a longer id: "F2E" does not own "Ann_1F2E", "1F2E"
        // does.
        if (top == "PlayerId" && EndsWith(id, "_" + *caller.playFabId)) return;
        if (top == "PlayerNames" && id == *caller.playFabId && name.segments.size() == 2) return;
    }
    throw document_errors::PermissionDenied("Missing or insufficient permissions to write " + name.Path() +
                                            (caller.playFabId ? "" : " (the account is tied to no player)"));
}

}  // namespace server
