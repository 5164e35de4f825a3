/*
 * Turns an amount, positive or negative, into a transaction function that decides from a
 * document's snapshot alone whether to abort or to update TotalCoin.
 */
#pragma once

#include <charconv>
#include <string>

#include "platform/docdb/TransactionDecision.h"

namespace platform::testing {

// The wallet's read-check-write of the text balance: parse, refuse to go below zero, write back as text.
inline docdb::TransactionFunction AddCoins(int amount) {
    return [amount](const docdb::DocumentSnapshot& snapshot) {
        const docdb::DocValue* field = snapshot.Field("TotalCoin");
        const std::string* text = field ? field->AsText() : nullptr;
        if (!text) return docdb::TransactionDecision::Abort("TotalCoin is not text");
        long long balance = 0;
        const auto parsed = std::from_chars(text->data(), text->data() + text->size(), balance);
        // The whole text must be a number: "12a" stops at the "a" and is refused, and empty text
        // gives an error code.
        if (parsed.ec != std::errc() || parsed.ptr != text->data() + text->size()) {
            return docdb::TransactionDecision::Abort("TotalCoin is not a number");
        }
        // Reaching exactly zero is allowed: 5 with -5 stores "0", while 5 with -6 aborts.
        if (balance + amount < 0) return docdb::TransactionDecision::Abort("not enough coins");
        return docdb::TransactionDecision::Update(
            docdb::DocMap{{"TotalCoin", docdb::DocValue(std::to_string(balance + amount))}});
    };
}

}  // namespace platform::testing
