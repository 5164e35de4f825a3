#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/docdb/DocValue.h"
#include "platform/docdb/DocumentSnapshot.h"

namespace platform::docdb {

// What a transaction function decided after looking at the document: which write to commit, none, or
// to abort with a reason (reported to the failure callback as an Aborted error, nothing written).
class TransactionDecision {
public:
    enum class Kind { Keep, Overwrite, Merge, Update, Delete, Abort };

    static TransactionDecision Keep() { return TransactionDecision(Kind::Keep, {}, {}); }
    static TransactionDecision Overwrite(DocMap data) {
        return TransactionDecision(Kind::Overwrite, std::move(data), {});
    }
    static TransactionDecision Merge(DocMap data) {
        return TransactionDecision(Kind::Merge, std::move(data), {});
    }
    // Replaces the named top-level fields; the transaction fails NotFound when the document is missing.
    static TransactionDecision Update(DocMap fields) {
        return TransactionDecision(Kind::Update, std::move(fields), {});
    }
    static TransactionDecision Delete() { return TransactionDecision(Kind::Delete, {}, {}); }
    static TransactionDecision Abort(std::string reason) {
        return TransactionDecision(Kind::Abort, {}, std::move(reason));
    }

    Kind GetKind() const { return kind_; }
    const DocMap& Data() const { return data_; }
    const std::string& Reason() const { return reason_; }

private:
    TransactionDecision(Kind kind, DocMap data, std::string reason)
        : kind_(kind), data_(std::move(data)), reason_(std::move(reason)) {}

    Kind kind_;
    DocMap data_;
    std::string reason_;
};

// Runs off the main thread and may run more than once (once per attempt): it must only look at the
// snapshot it is given and return a decision, never touch game state.
using TransactionFunction = std::function<TransactionDecision(const DocumentSnapshot&)>;

// A document a transaction reads beside the one it writes.
struct DocumentAddress {
    std::string collection;
    std::string id;
};

// The same, also given the documents the transaction reads beside the one it writes, in the order they
// were named and as they are stored when the decision commits (a price list, say).
using ReadingTransactionFunction =
    std::function<TransactionDecision(const DocumentSnapshot&, const std::vector<DocumentSnapshot>&)>;

}  // namespace platform::docdb
