/*
 * Turns one checked ServiceSettings record into a ServiceSet whose members are held through their
 * interfaces. The constructor refuses bad settings, so Build only has to tell "network" from
 * everything else. Build makes the social dialogs first, lets one of the two Add methods fill in
 * the backend, documents, accounts and social provider, and then adds adverts and downloads, which
 * are the same for both kinds. Each of these six services passes through WithFaults with its own
 * fault settings, so a fault set for one leaves the others' wrappers alone.
 */
#include "platform/ServiceFactory.h"

#include <algorithm>
#include <stdexcept>

#include "engine/net/CurlHttpClient.h"
#include "engine/net/HttpDownloader.h"
#include "platform/accounts/EmbeddedAccountService.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/backend/EmbeddedGameBackend.h"
#include "platform/docdb/EmbeddedDocumentDatabase.h"
#include "platform/faults/FaultInjector.h"
#include "platform/faults/FaultyAccountService.h"
#include "platform/faults/FaultyAdNetwork.h"
#include "platform/faults/FaultyDocumentDatabase.h"
#include "platform/faults/FaultyDownloader.h"
#include "platform/faults/FaultyGameBackend.h"
#include "platform/faults/FaultySocialProvider.h"
#include "platform/network/BackendLinkedAccount.h"
#include "platform/network/NetworkAccountService.h"
#include "platform/network/NetworkDocumentDatabase.h"
#include "platform/network/NetworkGameBackend.h"
#include "platform/network/UrlText.h"
#include "platform/social/EmbeddedSocialProvider.h"
#include "platform/social/SocialDirectory.h"

namespace platform {

namespace {

// `service` as it is, or inside its decorator when faults are asked for.
template <class Decorator, class Interface>
std::unique_ptr<Interface> WithFaults(std::unique_ptr<Interface> service, engine::MainThreadQueue& queue,
                                      const FaultSettings& faults, const char* name) {
    // Without faults the caller gets the very object it passed in, so no extra layer stands
    // between the game and the service.
    if (!faults.Active()) return service;
    // The decorator takes over ownership of the real service, and `name` goes to the injector made
    // for this one service.
    return std::make_unique<Decorator>(std::move(service), FaultInjector::Make(queue, faults, name));
}

}  // namespace

// The match is exact: "network" is known, while "Network" and an empty string are not. Being
// static, it can test a kind before a factory is made with it.
bool ServiceFactory::KnownKind(std::string_view kind) {
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

// The settings are moved into the member first, so every check reads `settings_`; the parameter is
// already moved from.
ServiceFactory::ServiceFactory(ServiceSettings settings) : settings_(std::move(settings)) {
    if (!KnownKind(settings_.kind))
        throw std::invalid_argument("unknown kind of services '" + settings_.kind + "'");
    // The embedded kind stops here, so its addresses and project may stay empty.
    if (settings_.kind != "network") return;
    // The pairs point at the members, and the names are there for the error text. The order
    // decides which fault is told: with both documentsUrl and socialUrl missing, the message names
    // documentsUrl.
    const std::pair<const char*, const std::string*> addresses[] = {{"backendUrl", &settings_.backendUrl},
                                                                    {"documentsUrl", &settings_.documentsUrl},
                                                                    {"accountsUrl", &settings_.accountsUrl},
                                                                    {"socialUrl", &settings_.socialUrl}};
    for (const auto& [name, address] : addresses) {
        if (!network::IsWebAddress(*address))
            throw std::invalid_argument(std::string("network services need an http:// or https:// ") + name);
    }
    // The other keys, apiKey and socialAppToken, are not checked and reach the services as they
    // were given, even when empty.
    if (settings_.projectId.empty()) throw std::invalid_argument("network services need a projectId");
}

// Settings are copied into each service's options and not moved out, since the method is const.
// The factory can therefore build again, and each call makes new service objects and new HTTP
// clients.
ServiceSet ServiceFactory::Build(engine::MainThreadQueue& queue) const {
    ServiceSet set;
    // The game's dialogs attach here whichever services it has; only the embedded social network asks
    // through them.
    set.socialDialogs = std::make_shared<social::SocialDialogs>();
    // Both branches hand `set.socialDialogs` to their social provider, so it has to exist by now.
    // The constructor let only known kinds through, so the else branch means "embedded".
    if (settings_.kind == "network") {
        AddNetworkServices(set, queue);
    } else {
        AddEmbeddedServices(set, queue);
    }

    engine::CurlHttpClient::Options httpOptions;
    // Only the pictures folder is opened to file addresses, not the whole data folder, because the
    // embedded services keep their own files there too.
    httpOptions.fileRoots = {settings_.assetsDir, settings_.dataDir / kPicturesFolder};
    // The ad network and the downloader are given the same client. It is held by shared pointer
    // because it must live on after this function returns.
    auto http = std::make_shared<engine::CurlHttpClient>(queue, httpOptions);

    ads::HouseAdNetwork::Options adOptions;
    adOptions.assetsDir = settings_.assetsDir;
    adOptions.cacheDir = settings_.dataDir / kAdCacheFolder;
    adOptions.adServerUrl = settings_.adServerUrl;
    // The screen is made before the ad network, which is given the same object the set exposes.
    // With two separate screens, a player attached to `set.adScreen` would not be on the one the
    // network shows its adverts on.
    set.adScreen = std::make_shared<ads::AdScreen>();
    // The cast to the interface pointer is needed here and in the other calls: WithFaults deduces
    // Interface from its argument, so a pointer to HouseAdNetwork would make that the return type,
    // and the decorator could not be returned as one.
    set.ads =
        WithFaults<FaultyAdNetwork>(std::unique_ptr<ads::AdNetwork>(std::make_unique<ads::HouseAdNetwork>(
                                        queue, http, set.adScreen, std::move(adOptions))),
                                    queue, settings_.adFaults, "ad network");

    // The ad network was given the HTTP client and not this downloader, so download faults do not
    // touch what it fetches.
    set.downloader = WithFaults<FaultyDownloader>(
        std::unique_ptr<engine::Downloader>(std::make_unique<engine::HttpDownloader>(http)), queue,
        settings_.downloadFaults, "downloads");
    return set;
}

void ServiceFactory::AddEmbeddedServices(ServiceSet& set, engine::MainThreadQueue& queue) const {
    // The backend and the account service check social tokens and friends with the embedded network,
    // as the cloud services check them with the real one.
    auto directory = std::make_shared<social::SocialDirectory>(settings_.dataDir, settings_.socialClock);
    backend::EmbeddedGameBackend::Options backendOptions;
    backendOptions.dataDir = settings_.dataDir;
    backendOptions.titleId = settings_.titleId;
    // Each callback holds the directory by shared pointer, which keeps it alive after this method
    // returns. The account service below asks the same directory, so a token means the same user
    // to both.
    backendOptions.facebook = backend::FacebookDirectory{
        [directory](const std::string& token) { return directory->UserOfToken(token); },
        [directory](const std::string& user) { return directory->FriendsOf(user); }};
    set.backend = WithFaults<FaultyGameBackend>(
        std::unique_ptr<backend::GameBackend>(
            std::make_unique<backend::EmbeddedGameBackend>(queue, std::move(backendOptions))),
        queue, settings_.backendFaults, "game backend");

    docdb::EmbeddedDocumentDatabase::Options documentOptions;
    documentOptions.dataDir = settings_.dataDir;
    documentOptions.assetsDir = settings_.assetsDir;
    set.documents = WithFaults<FaultyDocumentDatabase>(
        std::unique_ptr<docdb::DocumentDatabase>(
            std::make_unique<docdb::EmbeddedDocumentDatabase>(queue, std::move(documentOptions))),
        queue, settings_.documentFaults, "document database");

    accounts::EmbeddedAccountService::Options accountOptions;
    accountOptions.dataDir = settings_.dataDir;
    // An absent answer means that the token is not accepted, as in
    // AccountServer::SocialTokenCheck.
    accountOptions.socialTokenCheck = [directory](const std::string& token) {
        return directory->UserOfToken(token);
    };
    set.accounts = WithFaults<FaultyAccountService>(
        std::unique_ptr<accounts::AccountService>(
            std::make_unique<accounts::EmbeddedAccountService>(queue, std::move(accountOptions))),
        queue, settings_.accountFaults, "account service");

    // The provider gets the same data folder and clock as the directory above, so both judge token
    // expiry by one time. The values are positional, and the first two are both paths: swapping
    // them would still compile.
    social::EmbeddedSocialProvider::Options socialOptions{
        settings_.dataDir, settings_.dataDir / kPicturesFolder, settings_.socialClock, set.socialDialogs};
    set.social = WithFaults<FaultySocialProvider>(
        std::unique_ptr<social::SocialProvider>(
            std::make_unique<social::EmbeddedSocialProvider>(queue, std::move(socialOptions))),
        queue, settings_.socialFaults, "social provider");
}

// The order matters here: the account service comes first, then the link made from it, then the
// backend and the documents that use the link. Only after that is the account service moved into
// the set.
void ServiceFactory::AddNetworkServices(ServiceSet& set, engine::MainThreadQueue& queue) const {
    // The service clients share one HTTP client of their own, with a reply size fit for their
    // replies; pictures and advert clips come through the general one.
    engine::CurlHttpClient::Options serviceHttpOptions;
    // The limit is 8u << 20, that is 8 * 1,048,576 = 8,388,608 bytes.
    serviceHttpOptions.maxBytes = kLargestServiceReply;
    // A service never answers with a file address; any it names may only be one of the game's own.
    serviceHttpOptions.fileRoots = {settings_.assetsDir};
    auto serviceHttp = std::make_shared<engine::CurlHttpClient>(queue, serviceHttpOptions);

    accounts::NetworkAccountService::Options accountOptions;
    accountOptions.accountsUrl = settings_.accountsUrl;
    accountOptions.apiKey = settings_.apiKey;
    accountOptions.dataDir = settings_.dataDir;
    // Kept as its concrete type for now, because the link below is made from the service itself
    // and not from its fault wrapper.
    auto accounts = std::make_unique<accounts::NetworkAccountService>(queue, serviceHttp, accountOptions);
    // The document database knows the game's player through the account, tied to each backend sign-in.
    auto linked = accounts::BackendLinkedAccount::Make(*accounts);

    backend::NetworkGameBackend::Options backendOptions;
    backendOptions.backendUrl = settings_.backendUrl;
    // The ticket of a backend sign-in reaches the link through this hook, and the document
    // database takes its ID tokens from the same link. Without the hook the link would not hear of
    // the sign-in.
    backendOptions.onSignedIn = [linked](const std::string& ticket) { linked->SignedIn(ticket); };
    set.backend = WithFaults<FaultyGameBackend>(
        std::unique_ptr<backend::GameBackend>(
            std::make_unique<backend::NetworkGameBackend>(queue, serviceHttp, std::move(backendOptions))),
        queue, settings_.backendFaults, "game backend");

    docdb::NetworkDocumentDatabase::Options documentOptions;
    documentOptions.documentsUrl = settings_.documentsUrl;
    documentOptions.projectId = settings_.projectId;
    // The document database asks the account service itself, not through the account service's fault
    // wrapper: faults set for one service show in that service's calls only.
    documentOptions.idToken = linked->Tokens();
    set.documents = WithFaults<FaultyDocumentDatabase>(
        std::unique_ptr<docdb::DocumentDatabase>(
            std::make_unique<docdb::NetworkDocumentDatabase>(queue, serviceHttp, std::move(documentOptions))),
        queue, settings_.documentFaults, "document database");
    // Moving the pointer leaves the service at the same address, so what was made from `*accounts`
    // still refers to it. The local pointer is null from here on and must not be used again.
    set.accounts =
        WithFaults<FaultyAccountService>(std::unique_ptr<accounts::AccountService>(std::move(accounts)),
                                         queue, settings_.accountFaults, "account service");

    social::NetworkSocialProvider::Options socialOptions;
    socialOptions.socialUrl = settings_.socialUrl;
    socialOptions.appToken = settings_.socialAppToken;
    // The lambda holds the dialogs themselves and not `set`, which is a reference to a local of
    // Build and may be gone when a prompt is shown. The result of ShowCode goes back to the
    // provider.
    socialOptions.showPrompt = [dialogs = set.socialDialogs](const social::DeviceLoginPrompt& prompt) {
        return dialogs->ShowCode(prompt.userCode, prompt.verificationUri);
    };
    set.social = WithFaults<FaultySocialProvider>(
        std::unique_ptr<social::SocialProvider>(
            std::make_unique<social::NetworkSocialProvider>(queue, serviceHttp, std::move(socialOptions))),
        queue, settings_.socialFaults, "social provider");
}

}  // namespace platform
