/*
 * Keeps one store cell in step with the tables of AssetsManager and turns a tap into a selection
 * or a purchase offer. Start draws the selection mark at once, but the locked or owned look waits
 * until the tables are loaded. Usethis then acts on the state that setitemstate left behind. The
 * cells share the selected name in GlobalValues and its list of handlers, through which a
 * selection in one cell clears the marks of the others.
 */
#include "economy/Inventory.h"

#include <string>

#include "economy/AssetsManager.h"
#include "economy/FirebaseData.h"
#include "economy/GlobalValues.h"
#include "economy/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "panels/ConfirmBuyPopUp.h"
#include "panels/InvalidOperation.h"
#include "panels/SharedUIManager.h"

namespace economy {

// alive_ is left out so that the copy makes its own flag; with a shared one, a destroyed cell's
// handler would still count as alive while its copy exists. The image and text pointers start as
// null in the copy too.
Inventory::Inventory(const Inventory& other)
    : Cloneable(other),
      Bottles(other.Bottles),
      states(other.states),
      price(other.price),
      thisno(other.thisno),
      cost(other.cost) {}

void Inventory::Start() {
    StartCoroutine(CheckForUpdates());
    setstate();
    // The entry stays in the global list after this cell is gone, so it checks the weak flag
    // before it touches the cell.
    GlobalValues::Instance()->Unselectall_Bottle.emplace_back([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) UnSelectAll_Bottle();
    });
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        // The handler already on the button is kept inside the new one and runs first.
        button->onClick = [previous = button->onClick, this] {
            if (previous) previous();
            Usethis();
        };
    }
}

engine::Routine Inventory::CheckForUpdates() {
    co_await engine::WaitUntil{[] {
        const AssetsManager* assets = AssetsManager::assetsManager();
        return assets && assets->inventoryloaded;
    }};
    setitemstate();
}

void Inventory::checkupdate() { StartCoroutine(CheckForUpdates()); }

void Inventory::setstate() {
    if (!Bottles || !current_image) return;
    current_image->SetActive(GlobalValues::Instance()->currentBottle == gameObject().name);
}

void Inventory::UnSelectAll_Bottle() {
    if (Bottles && current_image) current_image->SetActive(false);
}

void Inventory::setitemstate() {
    const AssetsManager* manager = AssetsManager::assetsManager();
    if (!Bottles || !manager) return;
    const AssetsManager& assets = *manager;
    for (std::size_t i = 0; i < assets.Balls.size(); ++i) {
        // The search goes on after a match, so if two entries share the name, thisno and the look
        // come from the last one.
        if (!assets.Balls[i] || assets.Balls[i]->name != gameObject().name) continue;
        thisno = static_cast<int>(i);
        // An index beyond the end of bact counts as locked, and one beyond bcost as price 0.
        if (i < assets.bact.size() && assets.bact[i]) {
            states = State::OPEN;
            if (currentimage) currentimage->SetActive(true);
            if (LockedImage) LockedImage->SetActive(false);
        } else {
            price = cost = i < assets.bcost.size() ? assets.bcost[i] : 0;
            states = State::LOCKED;
            if (costtext) costtext->text = std::to_string(price);
            if (currentimage) currentimage->SetActive(false);
            if (LockedImage) LockedImage->SetActive(true);
        }
    }
}

void Inventory::Usethis() {
    if (states == State::OPEN) {
        setusage();
        // setusage has just read the tables again; a cell that turns out to be locked carries on
        // to the purchase steps.
        if (states == State::OPEN) return;
    }
    AssetsManager* assets = AssetsManager::assetsManager();
    if (!assets) return;
    const auto balance = ParseCoins(GlobalValues::Instance()->totalCoin);
    // A balance that does not parse is treated as too low. At a price of 100, a balance of 100
    // opens Lowamount and 101 goes on to the confirmation.
    if (!balance || price >= *balance) {
        if (assets->Lowamount) assets->Lowamount->SetActive(true);
        return;
    }
    panels::SharedUIManager* registry = panels::SharedUIManager::Instance();
    if (!registry || !registry->_confirmbuypanel) {
        engine::LogWarning("no purchase confirmation in this scene: " + gameObject().name +
                           " cannot be bought");
        return;
    }
    // The callback holds copies of the price and index and looks the store up when it runs, so it
    // does not depend on this cell still existing.
    const int amount = price;
    const int cell = thisno;
    auto buy = [amount, cell](bool confirmed) {
        if (!confirmed) return;
        if (AssetsManager* store = AssetsManager::assetsManager()) store->BuyBottle(amount, cell);
    };
    try {
        registry->_confirmbuypanel->ShowAsConfirmation(BallImage ? BallImage->sprite : nullptr,
                                                       std::to_string(price), buy);
    } catch (const panels::InvalidOperation&) {
        // A second tap while the confirmation is up: it already shows this cell's offer.
    }
}

void Inventory::setusage() {
    if (Bottles) {
        GlobalValues& globals = *GlobalValues::Instance();
        globals.currentBottle = gameObject().name;
        engine::SettingsStore& settings = engine().settings();
        settings.DeleteKey(PrefKeys::kCurrentBalls);
        settings.SetString(PrefKeys::kCurrentBalls, gameObject().name);
        // Iterating over a copy keeps the loop valid if a handler adds to the list.
        const auto handlers = globals.Unselectall_Bottle;
        for (const auto& handler : handlers)
            if (handler) handler();
    }
    // Has to follow the handlers, since this cell's own handler has hidden its mark as well;
    // currentBottle now holds this name, so the mark comes back.
    setstate();
    setitemstate();
}

}  // namespace economy
