/*
 * Returns the newest stored signing key, or makes and stores one when the table is empty, within
 * one transaction.
 */
#include "server/SigningKeys.h"

#include "server/Clock.h"
#include "server/Crypto.h"

namespace server {

std::unique_ptr<Jwt> SigningKeys::LoadOrMake(Database& database) {
    return database.Serializable([](pqxx::transaction_base& tx) {
        // kid breaks ties between keys with the same created_us, so every server picks the same
        // row.
        const pqxx::result found =
            tx.exec("SELECT kid, private_pem FROM signing_keys ORDER BY created_us DESC, kid LIMIT 1");
        if (!found.empty()) {
            return std::make_unique<Jwt>(found[0][0].as<std::string>(), found[0][1].as<std::string>());
        }
        const std::string keyId = crypto::RandomHex(10);
        const std::string pem = Jwt::NewPrivateKeyPem();
        tx.exec_params("INSERT INTO signing_keys (kid, private_pem, created_us) VALUES ($1, $2, $3)", keyId,
                       pem, NowUs());
        return std::make_unique<Jwt>(keyId, pem);
    });
}

}  // namespace server
