/*
 * Checks a structured query once, then filters, sorts and cuts a list of documents by it. The
 * constructor refuses what it cannot run and keeps the filter as the JSON it came in; Run passes
 * each document through Matches, which reads that JSON again. Checking first matters, because
 * Matches indexes keys such as "field" and "value" without testing for them. Run does not look at
 * the collection id: the caller picks the documents with CollectionId() and passes them in.
 */
#include "server/DocumentQuery.h"

#include <algorithm>
#include <cmath>

#include "server/DocumentErrors.h"
#include "server/DocumentValues.h"

namespace server {
namespace {

using Json = nlohmann::json;
namespace values = document_values;

ApiError Bad(const std::string& message) { return document_errors::InvalidArgument(message); }

// Operators by name, whether they came as names or as numbers.
std::string EnumName(const Json& value, const std::vector<const char*>& names) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) {
        const auto index = value.get<std::int64_t>();
        // A number is an index into the list, so 5 in kFieldOps gives "EQUAL". Zero, the
        // unspecified entry, is refused here along with numbers past the end.
        if (index > 0 && index < static_cast<std::int64_t>(names.size()))
            return names[static_cast<std::size_t>(index)];
    }
    throw Bad("unknown operator " + value.dump());
}

// The position of each name is its number on the wire, so the order must not change.
const std::vector<const char*> kFieldOps = {"OPERATOR_UNSPECIFIED",
                                            "LESS_THAN",
                                            "LESS_THAN_OR_EQUAL",
                                            "GREATER_THAN",
                                            "GREATER_THAN_OR_EQUAL",
                                            "EQUAL",
                                            "NOT_EQUAL",
                                            "ARRAY_CONTAINS",
                                            "IN",
                                            "ARRAY_CONTAINS_ANY",
                                            "NOT_IN"};
const std::vector<const char*> kCompositeOps = {"OPERATOR_UNSPECIFIED", "AND", "OR"};
// The empty text holds the place of number 1, which has no operator, so that IS_NAN stays at 2.
// CheckFilter refuses it.
const std::vector<const char*> kUnaryOps = {"OPERATOR_UNSPECIFIED", "",           "IS_NAN", "IS_NULL",
                                            "IS_NOT_NAN",           "IS_NOT_NULL"};
const std::vector<const char*> kDirections = {"DIRECTION_UNSPECIFIED", "ASCENDING", "DESCENDING"};

// A missing field reaches this as a null Json from the callers' value() defaults and is refused
// like any other non-object.
std::vector<std::string> FieldOf(const Json& reference) {
    if (!reference.is_object() || !reference.contains("fieldPath") || !reference["fieldPath"].is_string()) {
        throw Bad("a field reference needs a fieldPath");
    }
    return values::ParseFieldPath(reference["fieldPath"].get<std::string>());
}

const Json* ValueAt(const StoredDocument& document, const std::vector<std::string>& path) {
    return values::Find(document.fields, path);
}

// Gives an empty array for a value that is no array or holds no elements, so the membership
// operators need no type check of their own.
Json Elements(const Json& array) {
    if (array.contains("arrayValue") && array["arrayValue"].contains("values"))
        return array["arrayValue"]["values"];
    return Json::array();
}

bool IsNaN(const Json* value) {
    return value && value->contains("doubleValue") &&
           ((*value)["doubleValue"] == "NaN" ||
            ((*value)["doubleValue"].is_number() && std::isnan((*value)["doubleValue"].get<double>())));
}

// Membership goes by Compare, so the integer 1 is found in an array that holds the double 1.0.
bool Contains(const Json& elements, const Json& value) {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const Json& element) { return values::Compare(element, value) == 0; });
}

// Validates a filter once, so Matches may trust its shape.
void CheckFilter(const Json& filter) {
    if (!filter.is_object()) throw Bad("a filter must be an object");
    if (filter.contains("compositeFilter")) {
        const Json& composite = filter["compositeFilter"];
        // Called for its throw; the name itself is looked up again in Matches.
        EnumName(composite.value("op", Json("AND")), kCompositeOps);
        if (!composite.contains("filters") || !composite["filters"].is_array())
            throw Bad("compositeFilter needs filters");
        // An empty list passes. Matches then lets AND accept the document and OR reject it.
        for (const Json& inner : composite["filters"]) CheckFilter(inner);
    } else if (filter.contains("fieldFilter")) {
        const Json& field = filter["fieldFilter"];
        FieldOf(field.value("field", Json()));
        const std::string op = EnumName(field.value("op", Json()), kFieldOps);
        if (op == "OPERATOR_UNSPECIFIED") throw Bad("fieldFilter needs an op");
        // The normalized value is dropped; the call is here to refuse a missing or malformed
        // operand before any document is read.
        values::NormalizeValue(field.value("value", Json()));
    } else if (filter.contains("unaryFilter")) {
        const Json& unary = filter["unaryFilter"];
        FieldOf(unary.value("field", Json()));
        const std::string op = EnumName(unary.value("op", Json()), kUnaryOps);
        if (op.empty() || op == "OPERATOR_UNSPECIFIED") throw Bad("unaryFilter needs an op");
    } else {
        throw Bad("unknown filter " + filter.dump());
    }
}

}  // namespace

DocumentQuery::DocumentQuery(const Json& query) {
    if (!query.is_object()) throw Bad("structuredQuery must be an object");
    const Json from = query.value("from", Json::array());
    if (!from.is_array() || from.size() != 1 || !from[0].is_object() || !from[0].contains("collectionId") ||
        !from[0]["collectionId"].is_string()) {
        throw Bad("a query reads from exactly one collectionId");
    }
    // Refused rather than ignored, since ignoring it would return an incomplete result that looks
    // whole.
    if (from[0].value("allDescendants", false) == true)
        throw Bad("queries over all descendants are not served");
    if (query.contains("startAt") || query.contains("endAt")) throw Bad("query cursors are not served");
    collectionId_ = from[0]["collectionId"].get<std::string>();
    if (query.contains("where")) {
        // The check comes before the copy, so where_ is either null, meaning no filter, or a
        // filter that passed.
        CheckFilter(query["where"]);
        where_ = query["where"];
    }
    if (query.contains("orderBy")) {
        if (!query["orderBy"].is_array()) throw Bad("orderBy must be an array");
        for (const Json& order : query["orderBy"]) {
            if (!order.is_object()) throw Bad("an orderBy entry must be an object");
            const std::string direction = EnumName(order.value("direction", Json("ASCENDING")), kDirections);
            // The order of the entries is kept: the first is the main sort key, later ones break
            // its ties.
            orderBy_.push_back({FieldOf(order.value("field", Json())), direction == "DESCENDING"});
        }
    }
    // Reads a count given either bare (10) or wrapped ({"value": 10}). An absent one leaves the
    // member's default, so no offset means 0 and no limit means -1, while a limit of 0 is a real
    // limit that returns nothing.
    const auto count = [&](const char* name, std::int64_t& out) {
        if (!query.contains(name)) return;
        Json value = query[name];
        if (value.is_object() && value.contains("value")) value = value["value"];
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0)
            throw Bad(std::string(name) + " must be a count");
        out = value.get<std::int64_t>();
    };
    count("offset", offset_);
    count("limit", limit_);
}

// Decides one filter node for one document and calls itself for the parts of a composite. A field
// the document lacks fails the unary and field filters, the negative ones included: NOT_EQUAL and
// IS_NOT_NULL do not match a document without the field.
bool DocumentQuery::Matches(const StoredDocument& document, const Json& filter) const {
    if (filter.contains("compositeFilter")) {
        const Json& composite = filter["compositeFilter"];
        // One loop serves both operators, since each stops at the result that settles it. For OR,
        // any is true and the first match returns true; for AND, any is false and the first miss
        // returns false. If nothing settles it, the answer is the opposite.
        const bool any = EnumName(composite.value("op", Json("AND")), kCompositeOps) == "OR";
        for (const Json& inner : composite["filters"]) {
            if (Matches(document, inner) == any) return any;
        }
        return !any;
    }
    if (filter.contains("unaryFilter")) {
        const Json& unary = filter["unaryFilter"];
        const Json* value = ValueAt(document, FieldOf(unary["field"]));
        const std::string op = EnumName(unary["op"], kUnaryOps);
        if (!value) return false;
        if (op == "IS_NULL") return value->contains("nullValue");
        if (op == "IS_NOT_NULL") return !value->contains("nullValue");
        if (op == "IS_NAN") return IsNaN(value);
        return !IsNaN(value);
    }
    const Json& field = filter["fieldFilter"];
    const Json* value = ValueAt(document, FieldOf(field["field"]));
    if (!value) return false;
    // where_ keeps the operand as the client sent it, and Compare needs the normalized form: it
    // reads an integerValue as text, while a client may send a JSON number.
    const Json operand = values::NormalizeValue(field["value"]);
    const std::string op = EnumName(field["op"], kFieldOps);
    if (op == "ARRAY_CONTAINS") return Contains(Elements(*value), operand);
    if (op == "ARRAY_CONTAINS_ANY") {
        const Json mine = Elements(*value);
        const Json wanted = Elements(operand);
        // True as soon as one wanted element is in the document's array; an operand without
        // elements matches nothing.
        return std::any_of(wanted.begin(), wanted.end(), [&](const Json& w) { return Contains(mine, w); });
    }
    if (op == "IN") return Contains(Elements(operand), *value);
    // A null field is left out of NOT_IN and NOT_EQUAL, even where it differs from the operand.
    if (op == "NOT_IN") return !value->contains("nullValue") && !Contains(Elements(operand), *value);
    if (op == "NOT_EQUAL") return !value->contains("nullValue") && values::Compare(*value, operand) != 0;
    // Ordered comparisons hold only between values of one type group.
    const std::string& valueType = value->begin().key();
    const std::string& operandType = operand.begin().key();
    const auto group = [](const std::string& type) {
        return type == "integerValue" || type == "doubleValue" ? std::string("number") : type;
    };
    // Compare orders unlike types by rank, which puts the text "3" above the number 5; without
    // this test GREATER_THAN 5 would match that text. Integers and doubles share the group
    // "number", so 3 and 2.5 do compare.
    if (group(valueType) != group(operandType)) return false;
    const int order = values::Compare(*value, operand);
    if (op == "EQUAL") return order == 0;
    if (op == "LESS_THAN") return order < 0;
    if (op == "LESS_THAN_OR_EQUAL") return order <= 0;
    if (op == "GREATER_THAN") return order > 0;
    return order >= 0;
}

std::vector<StoredDocument> DocumentQuery::Run(std::vector<StoredDocument> documents) const {
    std::vector<StoredDocument> kept;
    for (auto& document : documents) {
        // Both tests come before the move below, as a moved-from document could no longer be read.
        if (!where_.is_null() && !Matches(document, where_)) continue;
        // A document without an ordered field is left out, as the database's indexes leave it out.
        const bool ordered = std::all_of(orderBy_.begin(), orderBy_.end(), [&](const Order& order) {
            return ValueAt(document, order.path) != nullptr;
        });
        if (ordered) kept.push_back(std::move(document));
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const StoredDocument& a, const StoredDocument& b) {
        for (const Order& order : orderBy_) {
            // The pointers can be dereferenced because documents without an ordered field were
            // dropped above.
            const int compared = values::Compare(*ValueAt(a, order.path), *ValueAt(b, order.path));
            if (compared != 0) return order.descending ? compared > 0 : compared < 0;
        }
        // Ties go by id in the direction of the last orderBy entry, or ascending without one. With
        // "score" descending, equal scores list id "b" before id "a". This keeps pages cut by
        // offset and limit in a fixed order.
        const bool descending = !orderBy_.empty() && orderBy_.back().descending;
        return descending ? a.id > b.id : a.id < b.id;
    });
    // Clamped to the number kept, since erasing past the end is undefined: offset 5 over 3
    // documents skips 3 and leaves none.
    const auto skip =
        static_cast<std::size_t>(std::min<std::int64_t>(offset_, static_cast<std::int64_t>(kept.size())));
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(skip));
    // The limit counts from after the offset: 10 documents with offset 4 and limit 3 give the
    // fifth to the seventh. The sign is tested first, because -1 cast to an unsigned type would be
    // huge.
    if (limit_ >= 0 && static_cast<std::size_t>(limit_) < kept.size())
        kept.resize(static_cast<std::size_t>(limit_));
    return kept;
}

}  // namespace server
