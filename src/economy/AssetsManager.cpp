#include "economy/AssetsManager.h"

#include <cassert>

#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "economy/RetryPolicy.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "panels/ConsentPanel.h"
#include "panels/LoadingOverlay.h"
#include "panels/RatingPopUp.h"
#include "panels/SharedUIManager.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocumentSnapshot;

std::string Faulted(const platform::ServiceError& error) { return "this is faulted" + error.ErrorMessage; }

const char* ReadProblem(bool items) {
    return items ? "Cannot load the store." : "Cannot load your player data.";
}

}  // namespace

std::function<bool()> AssetsManager::Alive() const {
    return [token = std::weak_ptr<bool>(alive_)] { return !token.expired(); };
}

bool AssetsManager::HaveSetupConsent(const engine::SettingsStore& store) {
    return store.HasKey(PrefKeys::kConsentActive);
}

bool AssetsManager::ConsentActive(const engine::SettingsStore& store) {
    return store.GetInt(PrefKeys::kConsentActive, 0) == 1;
}

void AssetsManager::SetConsentActive(engine::SettingsStore& store, bool consent) {
    store.SetInt(PrefKeys::kConsentActive, consent ? 1 : 0);
}

std::string AssetsManager::PlayerDocumentId() { return GlobalValues::Instance()->session.DocumentId(); }

AssetsManager::AssetsManager(const AssetsManager& other)
    : Cloneable(other),
      SingleInstance(other),
      CoinWallet(other),
      Balls(other.Balls),
      HaveInvent(other.HaveInvent),
      fireworkblue(other.fireworkblue),
      fireworkDuration(other.fireworkDuration),
      totalcoin(other.totalcoin),
      Trophy_text(other.Trophy_text),
      OurGameTile(other.OurGameTile),
      Lowamount(other.Lowamount),
      popUpPanel(other.popUpPanel),
      loadingScreen(other.loadingScreen),
      socialUserName(other.socialUserName),
      db(other.db) {}

void AssetsManager::Awake() {
    assert(db && "AssetsManager needs its document database: set db while the scene is built");
    promotion_ = std::make_unique<PromotionLoader>(*db, engine().settings(), ourgames, OurGameTile);
    promotion_->HideTile();
    RegisterInstance();
    GetOurGame();
}

void AssetsManager::OnDestroy() { ReleaseInstance(); }

void AssetsManager::Start() {
    bcost.assign(Balls.size(), 0);
    bact.assign(Balls.size(), false);
    StartCoroutine(Waituntill());
    StartCoroutine(checkgdpr());
    engine::SettingsStore& settings = engine().settings();
    if (!settings.HasKey(PrefKeys::kOpening)) {
        settings.SetInt(PrefKeys::kOpening, 0);
    } else {
        settings.SetInt(PrefKeys::kOpening, settings.GetInt(PrefKeys::kOpening, 0) + 1);
    }
    settings.Save();
}

std::vector<std::string> AssetsManager::CellNames() const {
    std::vector<std::string> names;
    for (engine::GameObject* cell : Balls) names.push_back(cell ? cell->name : std::string());
    return names;
}

void AssetsManager::ShowOverlay(bool shown) {
    if (loadingScreen) loadingScreen->SetActive(shown);
}

bool AssetsManager::OverlayShown() const { return loadingScreen && loadingScreen->ActiveSelf(); }

panels::LoadingOverlay* AssetsManager::Overlay() const {
    return loadingScreen ? loadingScreen->GetComponent<panels::LoadingOverlay>() : nullptr;
}

engine::Routine AssetsManager::Waituntill() {
    co_await engine::WaitUntil{[] { return GlobalValues::Instance()->session.Active(); }};
    if (HaveInvent) {
        GetItems();
    } else {
        GetPlayerData();
    }
}

engine::Routine AssetsManager::checkgdpr() {
    co_await engine::WaitUntil{[] { return GlobalValues::Instance()->loggedIn; }};
    if (HaveSetupConsent(engine().settings())) co_return;
    panels::SharedUIManager* registry = panels::SharedUIManager::Instance();
    if (!registry || !registry->_consentPanel) {
        engine::LogWarning("no consent panel in this scene: the consent question is not asked");
        co_return;
    }
    panels::ConsentPanel& consent = *registry->_consentPanel;
    if (!consent.Showing()) consent.Show(true, nullptr);
    engine().time.timeScale = 0.0f;
    co_await engine::WaitUntil{[&consent] { return !consent.Showing(); }};
}

engine::Routine AssetsManager::LoadingDeactivate() {
    co_await engine::WaitForSeconds{GlobalValues::Instance()->loadingtime};
    const double videoDeadline = engine().time.unscaledTime + kVideoWaitLimit;
    co_await engine::WaitUntil{[this, videoDeadline] {
        if (promotion_->VideoPlaying()) return true;
        return engine().time.unscaledTime >= videoDeadline;
    }};
    if (!promotion_->VideoPlaying())
        engine::LogWarning("the promotion video is not playing; closing the loading screen");
    ShowOverlay(false);
    GlobalValues::Instance()->loadingtime = 0.5f;
    co_await engine::WaitForSeconds{1.0f};
    panels::RatingPopUp* rating =
        panels::SharedUIManager::Instance() ? panels::SharedUIManager::RatingPopUp() : nullptr;
    if (rating && panels::RatingPopUp::Available(engine().settings()) && !rating->Showing())
        rating->Show(true, nullptr);
}

void AssetsManager::ReadSucceeded() {
    if (failedReads_ == 0) return;
    failedReads_ = 0;
    if (auto* overlay = Overlay()) overlay->ClearProblem();
}

void AssetsManager::RetryRead(ReadStep step, const platform::ServiceError& error) {
    engine::LogError(Faulted(error));
    const float delay = RetryPolicy::Delay(++failedReads_);
    if (auto* overlay = Overlay())
        overlay->ShowProblem(RetryPolicy::Message(ReadProblem(step == ReadStep::Items), delay));
    StartCoroutine(RetryAfter(step, delay));
}

engine::Routine AssetsManager::RetryAfter(ReadStep step, float delay) {
    // Real time: the consent question may hold the game clock while the store is being loaded.
    co_await engine::WaitForSecondsRealtime{delay};
    switch (step) {
        case ReadStep::Items:
            GetItems();
            break;
        case ReadStep::Inventory:
            GetUserInventory();
            break;
        case ReadStep::PlayerData:
            GetPlayerData();
            break;
    }
}

void AssetsManager::SetPlayerData() {
    std::optional<std::string> socialName;
    if (socialUserName && !socialUserName().empty()) socialName = socialUserName();
    data = FirebaseData::NewPlayer(socialName, GlobalValues::Instance()->session.myPlayfabId());
    db->Set(
        kCollection, PlayerDocumentId(), data.ToDocument(), platform::docdb::SetOptions::Merge,
        [this, alive = Alive()](const platform::EmptyResult&) {
            if (!alive()) return;
            engine::LogInfo("set data set to firebase");
            GetUserInventory();
            GetCoin();
        },
        [this, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            engine::LogError("this is faulted " + error.ErrorMessage);
            engine::LogInfo("set data set to firebase");
            GetUserInventory();
            GetCoin();
        });
}

void AssetsManager::GetPlayerData() { ReadPlayerData(Load::StartUp); }

void AssetsManager::updatedata() { ReadPlayerData(Load::Refresh); }

void AssetsManager::ReadPlayerData(Load load) {
    db->Get(
        kCollection, PlayerDocumentId(),
        [this, load, alive = Alive()](const DocumentSnapshot& snapshot) {
            if (!alive()) return;
            if (load == Load::StartUp) ReadSucceeded();
            if (!snapshot.exists) {
                SetPlayerData();
                return;
            }
            try {
                ShowStored(FirebaseData::FromDocument(snapshot.data));
            } catch (const FirebaseDataError& error) {
                engine::LogError(std::string("player document ") + snapshot.id + ": " + error.what());
                // The document needs an operator's repair; the game goes on without the stored values
                // rather than keeping the player behind the loading screen.
                if (load == Load::StartUp) StartCoroutine(LoadingDeactivate());
                return;
            }
            if (load == Load::Refresh) return;
            inventoryloaded = true;
            StartCoroutine(LoadingDeactivate());
        },
        [this, load, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            if (load == Load::StartUp) {
                RetryRead(ReadStep::PlayerData, error);
            } else {
                engine::LogError(Faulted(error));
            }
        });
}

void AssetsManager::ShowStored(const FirebaseData& record) {
    data = record;
    playerDataLoaded_ = true;
    const std::string coins = record.TotalCoin.value_or("");
    for (engine::Text* label : totalcoin)
        if (label) label->text = coins;
    for (engine::Text* label : Trophy_text)
        if (label) label->text = std::to_string(record.Trophies);
    GlobalValues& globals = *GlobalValues::Instance();
    globals.CurrentTrophy = std::to_string(record.Trophies);
    globals.totalCoin = coins;
}

void AssetsManager::GetCoin() {
    db->Get(
        kCollection, PlayerDocumentId(),
        [this, alive = Alive()](const DocumentSnapshot& snapshot) {
            if (alive()) ShowBalance(snapshot);
        },
        [](const platform::ServiceError& error) { engine::LogError(Faulted(error)); });
}

void AssetsManager::ShowBalance(const DocumentSnapshot& snapshot) {
    if (!snapshot.exists) {
        engine::LogWarning("no player document " + snapshot.id + " to show the balance of");
        return;
    }
    FirebaseData record;
    try {
        record = FirebaseData::FromDocument(snapshot.data);
    } catch (const FirebaseDataError& error) {
        engine::LogError(std::string("player document ") + snapshot.id + ": " + error.what());
        return;
    }
    data = record;
    if (!record.TotalCoin || !ParseCoins(*record.TotalCoin)) {
        engine::LogError("player document " + snapshot.id + ": TotalCoin is not a whole number");
        return;
    }
    GlobalValues::Instance()->totalCoin = *record.TotalCoin;
    for (engine::Text* label : totalcoin)
        if (label) label->text = *record.TotalCoin;
}

void AssetsManager::ChangeCoins(bool spend, std::int64_t amount, CoinsChanged done,
                                platform::docdb::DocMap alongside) {
    // The decision runs on the service's thread, possibly more than once; the last attempt's verdict is
    // the one that committed or aborted, and it is read only after the reply arrives.
    auto verdict = std::make_shared<CoinChange>();
    db->RunTransaction(
        kCollection, PlayerDocumentId(),
        [verdict, spend, amount, alongside = std::move(alongside)](const DocumentSnapshot& snapshot) {
            *verdict = spend ? CoinLedger::Spend(snapshot, amount) : CoinLedger::Add(snapshot, amount);
            return CoinLedger::Decision(*verdict, alongside);
        },
        [verdict, done, alive = Alive()](const DocumentSnapshot& committed) {
            if (alive()) done(*verdict, &committed, nullptr);
        },
        [verdict, done, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            const bool refused =
                error.code == platform::ErrorCode::Aborted && verdict->verdict != CoinVerdict::Changed;
            done(*verdict, nullptr, refused ? nullptr : &error);
        });
}

void AssetsManager::AddCash(const std::string& currId, int curramt) {
    if (currId != kCoinCurrency) {
        engine::LogWarning("AddCash: '" + currId + "' is no currency of the wallet; nothing added");
        return;
    }
    ChangeCoins(false, curramt,
                [this, curramt](const CoinChange& change, const DocumentSnapshot* committed,
                                const platform::ServiceError* failure) {
                    if (committed) {
                        engine::LogInfo("added " + std::to_string(curramt) +
                                        " coins: " + std::to_string(change.before) + " -> " +
                                        std::to_string(change.after));
                        ShowBalance(*committed);
                        return;
                    }
                    if (failure) {
                        engine::LogError(Faulted(*failure));
                    } else {
                        engine::LogError("AddCash of " + std::to_string(curramt) +
                                         " refused, nothing written: " + CoinVerdictText(change.verdict));
                    }
                    GetCoin();
                });
}

}  // namespace economy
