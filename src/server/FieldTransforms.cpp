/*
 * Applies one field transform at a time to a document's JSON fields, whose values are tagged with
 * their type, as in {"integerValue": "5"}. Apply looks up what the field holds now, works out a
 * new value as a number, a server time or an array, and puts it back into the same `fields`. A
 * later transform on the same path therefore builds on the earlier one's outcome. The helpers keep
 * no state.
 */
#include "server/FieldTransforms.h"

#include <limits>
#include <string>

#include "server/Clock.h"
#include "server/DocumentErrors.h"
#include "server/DocumentValues.h"

namespace server::field_transforms {
namespace {

using Json = nlohmann::json;
namespace values = document_values;

// A null pointer counts as not a number, so Apply can pass the lookup's outcome straight in.
bool IsNumber(const Json* value) {
    return value && (value->contains("integerValue") || value->contains("doubleValue"));
}

// Needs a value that IsNumber accepts. Integers are held as decimal strings, hence the parsing.
double DoubleOf(const Json& value) {
    if (value.contains("integerValue"))
        return static_cast<double>(std::stoll(value["integerValue"].get<std::string>()));
    const Json& inner = value["doubleValue"];
    // An inner value that is not a JSON number becomes NaN, where get would throw.
    return inner.is_number() ? inner.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

// Integer plus integer stays an integer (held at the 64-bit limits); anything with a double is a double.
Json Add(const Json& current, const Json& operand) {
    if (current.contains("integerValue") && operand.contains("integerValue")) {
        const std::int64_t a = std::stoll(current["integerValue"].get<std::string>());
        const std::int64_t b = std::stoll(operand["integerValue"].get<std::string>());
        std::int64_t sum = 0;
        // A sum overflows only when both operands have the same sign, so the sign of b picks the
        // limit: 9223372036854775807 plus 1 stays 9223372036854775807.
        if (__builtin_add_overflow(a, b, &sum)) {
            sum = b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        }
        return Json{{"integerValue", std::to_string(sum)}};
    }
    // Integer 2 plus double 1.0 is stored as the double 3.0, not as an integer.
    return Json{{"doubleValue", DoubleOf(current) + DoubleOf(operand)}};
}

// An absent field, a value of another type and an array without "values" all read as an empty
// list.
Json Elements(const Json* value) {
    if (value && value->contains("arrayValue") && (*value)["arrayValue"].contains("values")) {
        return (*value)["arrayValue"]["values"];
    }
    return Json::array();
}

// An empty array is written without its "values" key, a form that Elements reads back as empty.
Json ArrayOf(const Json& elements) {
    return elements.empty() ? Json{{"arrayValue", Json::object()}}
                            : Json{{"arrayValue", {{"values", elements}}}};
}

// The operand comes without its arrayValue tag, so it is wrapped to be normalized like any other
// value, then unwrapped.
Json OperandElements(const Json& operand) {
    const Json normalized = values::NormalizeValue(Json{{"arrayValue", operand}});
    return Elements(&normalized);
}

}  // namespace

Json Apply(Json& fields, const Json& transform, std::int64_t commitUs) {
    if (!transform.is_object() || !transform.contains("fieldPath") || !transform["fieldPath"].is_string()) {
        throw document_errors::InvalidArgument("a field transform needs a fieldPath");
    }
    const auto path = values::ParseFieldPath(transform["fieldPath"].get<std::string>());
    // Each branch finishes reading `current` before it calls Put, which may change what the
    // pointer refers to.
    const Json* current = values::Find(fields, path);
    Json result;
    if (transform.contains("increment") || transform.contains("maximum") || transform.contains("minimum")) {
        const char* kind = transform.contains("increment") ? "increment"
                           : transform.contains("maximum") ? "maximum"
                                                           : "minimum";
        const Json operand = values::NormalizeValue(transform[kind]);
        if (!IsNumber(&operand))
            throw document_errors::InvalidArgument(std::string(kind) + " needs a number");
        // With no number to start from, all three kinds store the operand itself: an increment by
        // 5 on a string field leaves 5.
        if (!IsNumber(current)) {
            result = operand;
        } else if (std::string(kind) == "increment") {
            result = Add(*current, operand);
        } else {
            const int order = values::Compare(operand, *current);
            // Both comparisons are strict, so on a tie the stored value stays, with its own number
            // type.
            const bool take = std::string(kind) == "maximum" ? order > 0 : order < 0;
            result = take ? operand : *current;
        }
        values::Put(fields, path, result);
        return result;
    }
    if (transform.contains("setToServerValue")) {
        const Json& which = transform["setToServerValue"];
        if (which != "REQUEST_TIME" && which != 1) {
            throw document_errors::InvalidArgument("unknown server value " + which.dump());
        }
        // The time comes from `commitUs`, not from a clock read here, so transforms given the same
        // value write the same time.
        result = Json{{"timestampValue", Rfc3339(commitUs)}};
        values::Put(fields, path, result);
        return result;
    }
    if (transform.contains("appendMissingElements") || transform.contains("removeAllFromArray")) {
        const bool append = transform.contains("appendMissingElements");
        const Json operand =
            OperandElements(transform[append ? "appendMissingElements" : "removeAllFromArray"]);
        Json elements = Elements(current);
        if (append) {
            for (const Json& element : operand) {
                bool present = false;
                // `elements` grows as the loop runs, so duplicates within the operand are added
                // once: appending [2, 2] to [1] gives [1, 2].
                for (const Json& existing : elements)
                    present = present || values::Compare(existing, element) == 0;
                if (!present) elements.push_back(element);
            }
        } else {
            Json kept = Json::array();
            // Every equal element goes, and the rest keep their order: [1, 2, 1] without [1] is
            // [2].
            for (const Json& existing : elements) {
                bool removed = false;
                for (const Json& element : operand)
                    removed = removed || values::Compare(existing, element) == 0;
                if (!removed) kept.push_back(existing);
            }
            elements = std::move(kept);
        }
        // Written even when nothing matched, so removing from an absent field leaves an empty
        // array there.
        values::Put(fields, path, ArrayOf(elements));
        return Json{{"nullValue", nullptr}};
    }
    throw document_errors::InvalidArgument("unknown field transform " + transform.dump());
}

}  // namespace server::field_transforms
