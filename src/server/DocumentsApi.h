#pragma once

#include <httplib.h>

#include "server/AccountsCore.h"
#include "server/DocumentsCore.h"
#include "server/HttpSupport.h"
#include "server/OperatorKey.h"

namespace server {

// The documents wire, below /v1/projects/{P}/databases/(default)/documents (the parentheses may come
// percent-encoded): GET, PATCH and DELETE of a document, GET of a collection (a list), POST to a
// collection (a create), and the :batchGet, :beginTransaction, :commit, :rollback and :runQuery verbs.
// Each call carries `Authorization: Bearer <ID token>` (an account, held to DocumentRules) or the
// operator key (no rules). Errors are {"error":{code, message, status}}.
class DocumentsApi {
public:
    DocumentsApi(DocumentsCore& documents, AccountsCore& accounts, const OperatorKey& key);

    void Register(httplib::Server& server);
    static const http::ErrorStyle& Style();

private:
    using Json = nlohmann::json;

    DocumentCaller Caller(const httplib::Request& request);
    Json Get(const DocumentCaller& caller, const DocumentName& name);
    DocumentsCore::TransactionUse Use(const Json& body);
    Json Written(const DocumentCaller& caller, const std::string& project, Json write);

    DocumentsCore& documents_;
    AccountsCore& accounts_;
    const OperatorKey& key_;
};

}  // namespace server
