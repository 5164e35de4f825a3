/*
 * Loads seed files and writes their documents to the database, each at most once. Load checks a
 * file's shape, turns its plain JSON into typed values through Typed, and normalizes the result.
 * Apply then records each seed's path in seeded_documents before it inserts the document, and that
 * record is what keeps a deleted seed from coming back.
 */
#include "server/DocumentSeeds.h"

#include <fstream>
#include <stdexcept>

#include "server/Clock.h"
#include "server/DocumentValues.h"

namespace server {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kAssetPrefix = "asset:";

std::string AssetAddress(const std::filesystem::path& assetsDir, const std::string& relative) {
    // weakly_canonical resolves "." and ".." without requiring that the file exists, and
    // generic_string gives forward slashes.
    const std::string path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(assetsDir) / relative).generic_string();
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    // The bytes must be unsigned: a negative char is not allowed in isalnum and would index kHex
    // below zero.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            address += static_cast<char>(c);
        } else {
            address += '%';
            // The high half of the byte comes first, so a space (0x20) becomes "%20".
            address += kHex[c >> 4];
            address += kHex[c & 0xf];
        }
    }
    return address;
}

}  // namespace

Json DocumentSeeds::Typed(const Json& plain, const std::filesystem::path& assetsDir) {
    if (plain.is_null()) return {{"nullValue", nullptr}};
    if (plain.is_boolean()) return {{"booleanValue", plain.get<bool>()}};
    // Tested before is_number, which is true for integers too. So 1 becomes an integerValue held
    // as text, and 1.0 a doubleValue.
    if (plain.is_number_integer()) return {{"integerValue", plain.dump()}};
    if (plain.is_number()) return {{"doubleValue", plain.get<double>()}};
    if (plain.is_string()) {
        const std::string text = plain.get<std::string>();
        if (text.rfind(kAssetPrefix, 0) == 0) {
            return {{"stringValue", AssetAddress(assetsDir, text.substr(kAssetPrefix.size()))}};
        }
        return {{"stringValue", text}};
    }
    if (plain.is_array()) {
        Json values = Json::array();
        for (const Json& element : plain) values.push_back(Typed(element, assetsDir));
        // An empty array or map is written without its inner key, the same form NormalizeFields
        // gives it.
        return values.empty() ? Json{{"arrayValue", Json::object()}}
                              : Json{{"arrayValue", {{"values", values}}}};
    }
    Json fields = Json::object();
    for (const auto& [name, value] : plain.items()) fields[name] = Typed(value, assetsDir);
    return fields.empty() ? Json{{"mapValue", Json::object()}} : Json{{"mapValue", {{"fields", fields}}}};
}

DocumentSeeds::Seed DocumentSeeds::Load(const std::filesystem::path& file,
                                        const std::filesystem::path& assetsDir) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read seed file " + file.string());
    // With exceptions off, broken JSON yields a discarded value, which is no object and so ends in
    // the shape error below.
    const Json plain = Json::parse(in, nullptr, false);
    if (!plain.is_object() || !plain.contains("collection") || !plain["collection"].is_string() ||
        !plain.contains("id") || !plain["id"].is_string() || !plain.contains("fields") ||
        !plain["fields"].is_object()) {
        throw std::runtime_error("seed file " + file.string() +
                                 " is not {\"collection\", \"id\", \"fields\"}");
    }
    Seed seed{plain["collection"], plain["id"], Json::object()};
    for (const auto& [name, value] : plain["fields"].items()) seed.fields[name] = Typed(value, assetsDir);
    try {
        // Catches what Typed lets through, such as an array directly inside an array or an empty
        // field name. The catch adds the file's name to the message.
        seed.fields = document_values::NormalizeFields(seed.fields);
    } catch (const std::exception& error) {
        throw std::runtime_error("seed file " + file.string() + ": " + error.what());
    }
    return seed;
}

std::vector<std::string> DocumentSeeds::Apply(Database& database, const std::string& project,
                                              const std::vector<Seed>& seeds) {
    std::vector<std::string> written;
    for (const Seed& seed : seeds) {
        const std::string path = seed.collection + "/" + seed.id;
        const bool wrote = database.Serializable([&](pqxx::transaction_base& tx) {
            // Claims the path. A conflict returns no row, which means the path was seeded before,
            // whether or not its document still exists.
            const pqxx::result claimed = tx.exec_params(
                "INSERT INTO seeded_documents (project, path) VALUES ($1, $2) ON CONFLICT DO NOTHING "
                "RETURNING 1",
                project, path);
            if (claimed.empty()) return false;
            const std::int64_t now = NowUs();
            // If a document already has this path it stays as it is and the seed counts as not
            // written. The claim still stands, so deleting that document later does not bring the
            // seed in.
            const pqxx::result made = tx.exec_params(
                "INSERT INTO documents (project, path, parent, id, fields, create_us, update_us, version)"
                " VALUES ($1, $2, $3, $4, $5::jsonb, $6, $6, nextval('document_versions'))"
                " ON CONFLICT (project, path) DO NOTHING RETURNING 1",
                project, path, seed.collection, seed.id, seed.fields.dump(), now);
            return !made.empty();
        });
        if (wrote) written.push_back(path);
    }
    return written;
}

}  // namespace server
