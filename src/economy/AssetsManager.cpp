#include "economy/AssetsManager.h"

#include <cassert>

#include "economy/GlobalValues.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "platform/docdb/DocumentDatabase.h"

namespace economy {

namespace {

using platform::docdb::DocumentSnapshot;

std::string Faulted(const platform::ServiceError& error) { return "this is faulted" + error.ErrorMessage; }

}  // namespace

std::function<bool()> AssetsManager::Alive() const {
    return [token = std::weak_ptr<bool>(alive_)] { return !token.expired(); };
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
    startUp_ = std::make_unique<StartUpSequence>(*this, loadingScreen, *promotion_);
    promotion_->HideTile();
    RegisterInstance();
    GetOurGame();
}

void AssetsManager::OnDestroy() { ReleaseInstance(); }

void AssetsManager::Start() {
    bcost.assign(Balls.size(), 0);
    bact.assign(Balls.size(), false);
    startUp_->Begin([this] {
        if (HaveInvent) {
            GetItems();
        } else {
            GetPlayerData();
        }
    });
}

std::vector<std::string> AssetsManager::CellNames() const {
    std::vector<std::string> names;
    for (engine::GameObject* cell : Balls) names.push_back(cell ? cell->name : std::string());
    return names;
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
            if (load == Load::StartUp) startUp_->ReadSucceeded();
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
                if (load == Load::StartUp) startUp_->DataLoaded();
                return;
            }
            if (load == Load::Refresh) return;
            inventoryloaded = true;
            startUp_->DataLoaded();
        },
        [this, load, alive = Alive()](const platform::ServiceError& error) {
            if (!alive()) return;
            if (load == Load::StartUp) {
                startUp_->RetryRead(StartUpSequence::Step::PlayerData, error, [this] { GetPlayerData(); });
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
