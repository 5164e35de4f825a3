#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace server {

// A stored document as the documents surface hands it around.
struct StoredDocument {
    std::string path;
    std::string id;
    nlohmann::json fields = nlohmann::json::object();
    std::int64_t createUs = 0;
    std::int64_t updateUs = 0;
    std::int64_t version = 0;
};

// A structured query's filter, order, offset and limit, run over the documents of one collection.
// Operators and directions come as names or as their numbers (the integer enum encoding).
class DocumentQuery {
public:
    // Throws ApiError INVALID_ARGUMENT for a malformed query or one this server does not run
    // (allDescendants, cursors).
    explicit DocumentQuery(const nlohmann::json& structuredQuery);

    const std::string& CollectionId() const { return collectionId_; }
    std::vector<StoredDocument> Run(std::vector<StoredDocument> documents) const;

private:
    bool Matches(const StoredDocument& document, const nlohmann::json& filter) const;

    std::string collectionId_;
    nlohmann::json where_;
    struct Order {
        std::vector<std::string> path;
        bool descending = false;
    };
    std::vector<Order> orderBy_;
    std::int64_t offset_ = 0;
    std::int64_t limit_ = -1;
};

}  // namespace server
