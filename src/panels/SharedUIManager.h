#pragma once

#include "panels/Singleton.h"

namespace panels {

class ConfirmBuyPopUp;
class ConsentPanel;
class LoadingPanel;
class PopUpPanel;
class RatingPopUp;

// The scene-wide registry of the shared panels, set up by the scene. BuyPanel, ConsentPanel and
// PopUpPanel need the registry to exist (asserted); LoadingPanel and RatingPopUp answer null without it.
class SharedUIManager : public engine::Cloneable<SharedUIManager, Singleton<SharedUIManager>> {
public:
    panels::LoadingPanel* _loadingPanel = nullptr;
    panels::RatingPopUp* _ratingPopUp = nullptr;
    panels::PopUpPanel* _popUpPanel = nullptr;
    panels::ConsentPanel* _consentPanel = nullptr;
    panels::ConfirmBuyPopUp* _confirmbuypanel = nullptr;

    static panels::ConfirmBuyPopUp& BuyPanel();
    static panels::ConsentPanel& ConsentPanel();
    static panels::PopUpPanel& PopUpPanel();
    static panels::LoadingPanel* LoadingPanel();
    static panels::RatingPopUp* RatingPopUp();
};

}  // namespace panels
