#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace identity {

// Reads the values of a social reply's dictionary leniently: a reply is input from outside, so a
// missing key or a value of another type reads as empty text rather than throwing.
struct SocialValues {
    // The value at `key` as text: a string as it is, a number or flag written out, anything else empty.
    static std::string Text(const nlohmann::json& dictionary, const char* key) {
        if (!dictionary.is_object()) return "";
        const auto found = dictionary.find(key);
        if (found == dictionary.end()) return "";
        if (found->is_string()) return found->get<std::string>();
        if (found->is_number() || found->is_boolean()) return found->dump();
        return "";
    }
    // The value at `key` when it is a string (an address, say, which a number cannot stand for).
    static std::string String(const nlohmann::json& dictionary, const char* key) {
        if (!dictionary.is_object()) return "";
        const auto found = dictionary.find(key);
        return found != dictionary.end() && found->is_string() ? found->get<std::string>() : "";
    }
};

}  // namespace identity
