/*
 * Assembles the shared panels on a canvas of their own and adds the menu's entrance animations and
 * tabs. BuildPanels drives it: a panel builder makes a dimmed overlay with a card, gives it the
 * panel component with its show and hide animations, and leaves it switched off. The panels are
 * collected in one registry, and the message pop-up is also handed to the UI manager and the
 * social dialogs. AnimateMenus runs last and works on screens that already exist. Click handlers
 * hold references to panels and scene objects, so those must live as long as their buttons.
 */
#include <functional>
#include <string>

#include "app/SceneParts.h"
#include "app/ScreenStyle.h"
#include "app/Services.h"
#include "app/SocialDialogHost.h"
#include "app/UiKit.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "game/AudioManager.h"
#include "game/PopUpAnimation.h"
#include "game/RotationAnimation.h"
#include "game/StarsAnimation.h"
#include "game/StarsCanvsAnimation.h"
#include "game/UIAnimation.h"
#include "game/UIManager.h"
#include "game/home.h"
#include "monetisation/AdmobBanner.h"
#include "panels/ConfirmBuyPopUp.h"
#include "panels/ConsentPanel.h"
#include "panels/LoadingPanel.h"
#include "panels/PopUpPanel.h"
#include "panels/RatingButton.h"
#include "panels/RatingPopUp.h"
#include "panels/SharePanel.h"
#include "panels/SharedUIManager.h"
#include "panels/SignInPanel.h"
#include "platform/social/SocialServer.h"

namespace app {

namespace {

constexpr int kPanelsSortingOrder = 10;

// The parts of one overlay: its root (the panel's own object, faded as a whole) and the rounded card.
struct Overlay {
    engine::GameObject* root = nullptr;
    engine::GameObject* card = nullptr;
    // Null for the loading panel, whose card has no header; code that takes any Overlay must not
    // count on it.
    engine::Text* title = nullptr;
};

// A full-screen overlay that dims the game and catches every tap, with a card and its header title.
Overlay MakeOverlay(UiKit& ui, engine::GameObject& canvas, const std::string& name, engine::Vec2 size,
                    const std::string& title) {
    Overlay overlay;
    overlay.root = &ui.Stretch(name, canvas);
    // AddTransitions fades the overlay through this group. One group on the root covers the shade
    // and the card together, so a single alpha track is enough.
    overlay.root->AddComponent<engine::CanvasGroup>();
    // Child names grow from the overlay's name: "BuyPanel" gives "BuyPanelShade" and
    // "BuyPanelCard". The card's name matters later, because the scale tracks find the card by it.
    ui.Shade(name + "Shade", *overlay.root, kDim);
    const UiKit::Card card = ui.MakeCard(name + "Card", *overlay.root, size, title, 46);
    overlay.card = card.card;
    overlay.title = card.title;
    return overlay;
}

// Ink-coloured text for the cards. With bestFit on, `size` is a starting point and the text is
// fitted to its place, so the place has to be large enough for the longest message expected.
engine::Text& Body(UiKit& ui, const std::string& name, engine::GameObject& parent, const Place& place,
                   const std::string& text, int size = 36) {
    engine::Text& label = ui.Label(name, parent, place, text, size, UiKit::kInk);
    label.bestFit = true;
    return label;
}

// Gives a caption button the click sound before its own work. `onClick` may be empty: the pop-up
// and buy panels pass nullptr and hand their buttons to the panel through `_buttons` instead.
engine::Button& Action(UiKit& ui, const std::string& name, engine::GameObject& parent, const Place& place,
                       const std::string& sprite, const std::string& caption, const std::string& icon,
                       std::function<void()> onClick) {
    return ui.TextButton(name, parent, place, sprite, caption, icon, [onClick = std::move(onClick)] {
        game::PlayButtonClick();
        // Calling an empty std::function throws std::bad_function_call, so a button without a
        // handler has to stop after the sound.
        if (onClick) onClick();
    });
}

// "Show": the shade fades in while the card pops past full size and settles; "Hide": both shrink away.
// The animator runs on real time so a panel opens over a frozen game clock (the consent question).
engine::Animator& AddTransitions(engine::GameObject& root, const std::string& cardPath) {
    // Looks the group up on each call instead of keeping a pointer, and leaves a target without a
    // CanvasGroup as it is.
    auto alpha = [](engine::GameObject& target, float value) {
        if (auto* group = target.GetComponent<engine::CanvasGroup>()) group->alpha = value;
    };
    // The alpha track has the empty path, meaning the root, and is full at 0.2 s. The card grows
    // from 0.3 to 1.08 at 0.22 s and is back at 1.0 at 0.35 s, which is also the clip length; a
    // longer track needs a longer clip.
    engine::AnimationClip show;
    show.length = 0.35f;
    show.tracks.push_back(engine::AnimationTrack::Custom("", alpha, {{0.0f, 0.0f}, {0.2f, 1.0f}}));
    show.tracks.push_back(engine::AnimationTrack::OfTransform(cardPath, engine::TrackProperty::UniformScale,
                                                              {{0.0f, 0.3f}, {0.22f, 1.08f}, {0.35f, 1.0f}}));
    // Both tracks end with the clip at 0.25 s. The card stops at 0.6 of its size, which is enough
    // because the alpha has reached zero by then. "Show" starts both values afresh, so a reopened
    // panel does not keep them.
    engine::AnimationClip hide;
    hide.length = 0.25f;
    hide.tracks.push_back(engine::AnimationTrack::Custom("", alpha, {{0.0f, 1.0f}, {0.25f, 0.0f}}));
    hide.tracks.push_back(engine::AnimationTrack::OfTransform(cardPath, engine::TrackProperty::UniformScale,
                                                              {{0.0f, 1.0f}, {0.25f, 0.6f}}));
    auto& animator = root.AddComponent<engine::Animator>();
    animator.updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    // The states are only registered here and nothing plays yet. Their names are the contract with
    // whoever plays them through the panel's `anim`, so renaming one means changing both sides.
    animator.AddState("Show", std::move(show));
    animator.AddState("Hide", std::move(hide));
    return animator;
}

// Needs a Panel type with an `anim` pointer, and an overlay whose root and card are set; the title
// is not touched. The overlay ends up inactive, so it stays unseen until something activates it.
// Most builders go on adding children to the card afterwards.
template <class Panel>
Panel& Attach(const Overlay& overlay) {
    auto& panel = overlay.root->AddComponent<Panel>();
    panel.anim = &AddTransitions(*overlay.root, overlay.card->name);
    overlay.root->SetActive(false);
    return panel;
}

panels::PopUpPanel& BuildPopUp(UiKit& ui, engine::GameObject& canvas) {
    // The header is made with an empty title and kept in `_titleTxt`, so one pop-up can carry
    // different messages.
    const Overlay o = MakeOverlay(ui, canvas, "PopUpPanel", {560.0f, 540.0f}, "");
    auto& panel = Attach<panels::PopUpPanel>(o);
    panel._titleTxt = o.title;
    panel._messageTxt =
        &Body(ui, "PopUpMessage", *o.card, {kCentre, {0.0f, 70.0f}, {460.0f, 170.0f}}, "", 40);
    // Slot 0 dismisses (the "Ok" of a message, the "No" of a question) and sits alone at the bottom when
    // it is the only one; slot 1 agrees, above it.
    auto& dismiss = Action(ui, "PopUpCloseButton", *o.card, {kBottom, {0.0f, 70.0f}, {320.0f, 100.0f}},
                           "button_blue", "CLOSE", "icon_close", nullptr);
    // Both buttons are 100 high and their places are 115 apart (70 and 185), which leaves a gap of
    // 15 between them.
    auto& agree = Action(ui, "PopUpYesButton", *o.card, {kBottom, {0.0f, 185.0f}, {320.0f, 100.0f}},
                         "button_green", "YES", "icon_check", nullptr);
    // The order is the meaning: index 0 dismisses and index 1 agrees. Swapping the two would turn
    // a refusal into consent.
    panel._buttons = {&dismiss, &agree};
    return panel;
}

panels::ConfirmBuyPopUp& BuildBuyPanel(UiKit& ui, engine::GameObject& canvas) {
    const Overlay o = MakeOverlay(ui, canvas, "BuyPanel", {560.0f, 700.0f}, "UNLOCK BOTTLE");
    auto& panel = Attach<panels::ConfirmBuyPopUp>(o);
    // Made before the picture and at the same place, so that the bottle comes after the turning
    // rays and is not covered by them.
    auto& halo = ui.Image("BuyHalo", *o.card, {kCentre, {0.0f, 130.0f}, {300.0f, 300.0f}}, "rays");
    halo.color = {1.0f, 0.85f, 0.4f, 0.6f};
    halo.gameObject().AddComponent<game::RotationAnimation>().rotationSpeed = 25;
    // Despite its name, `_titleTxt` holds an image here: the picture of the bottle on offer.
    // "Cube01" is just the first skin, as a starting value. The frame is 110 by 220 and
    // preserveAspect keeps other pictures from being stretched to it.
    panel._titleTxt = &ui.Image("BuyPicture", *o.card, {kCentre, {0.0f, 130.0f}, {110.0f, 220.0f}}, "Cube01");
    panel._titleTxt->preserveAspect = true;
    engine::GameObject& price = ui.Node("BuyPrice", *o.card, {kCentre, {0.0f, -50.0f}, {320.0f, 80.0f}});
    ui.Image("BuyPriceIcon", price, {{0.0f, 0.5f}, {40.0f, 0.0f}, {64.0f, 64.0f}}, "icon_coin");
    // Carries the price, beside the coin icon. It starts empty, so nothing sensible shows until a
    // price is written into it.
    panel._messageTxt =
        &ui.Label("BuyPriceLabel", price, {kCentre, {30.0f, 0.0f}, {220.0f, 80.0f}}, "", 60, kGold);
    panel._messageTxt->shadowColor = kShadow;
    auto& later = Action(ui, "BuyLaterButton", *o.card, {kBottom, {-128.0f, 70.0f}, {236.0f, 100.0f}},
                         "button_grey", "LATER", "", nullptr);
    auto& buy = Action(ui, "BuyButton", *o.card, {kBottom, {128.0f, 70.0f}, {236.0f, 100.0f}}, "button_green",
                       "BUY", "icon_coin", nullptr);
    // Same slots as in the message pop-up: 0 declines, 1 accepts. At 236 wide and centred on -128
    // and 128, the buttons leave a gap of 20.
    panel._buttons = {&later, &buy};
    // This one bypasses Action, so its handler plays the click itself. `panel` names the component
    // on the overlay and not a local object, which is why the reference is still good after this
    // function returns.
    ui.RoundButton("BuyCloseButton", *o.card, {kTopRight, {-10.0f, -10.0f}, {112.0f, 112.0f}}, "icon_close",
                   [&panel] {
                       game::PlayButtonClick();
                       panel.hidebutton();
                   });
    return panel;
}

panels::ConsentPanel& BuildConsent(UiKit& ui, engine::GameObject& canvas, engine::UrlOpener& opener,
                                   const GameConfig& config, monetisation::AdmobBanner* adverts) {
    const Overlay o = MakeOverlay(ui, canvas, "ConsentPanel", {600.0f, 780.0f}, "YOUR PRIVACY");
    auto& panel = Attach<panels::ConsentPanel>(o);
    // The panel keeps the address of the opener, so the opener has to outlive it.
    panel.urlOpener = &opener;
    panel.privacyPolicyUrl = config.privacyPolicyUrl;
    // Either answer lets the advert controller ask for its first interstitial.
    if (adverts) panel.SubscribeAnswered([adverts](bool) { adverts->RequestInterstitial(); });
    ui.Image("ConsentIcon", *o.card, {kTop, {0.0f, -170.0f}, {120.0f, 120.0f}}, "icon_privacy");
    Body(ui, "ConsentMessage", *o.card, {kCentre, {0.0f, 45.0f}, {520.0f, 230.0f}},
         "May we use data from this device to show ads that suit you? You can play either way.", 40);
    // The panel gets this button as well as its handler. The two answer buttons below are wired
    // through their handlers alone.
    panel._privatePolicyBtn =
        &Action(ui, "PrivacyButton", *o.card, {kCentre, {0.0f, -130.0f}, {400.0f, 84.0f}}, "button_blue",
                "PRIVACY POLICY", "", [&panel] { panel.OnClickPrivacy(); });
    Action(ui, "ConsentNoButton", *o.card, {kBottom, {-130.0f, 70.0f}, {240.0f, 100.0f}}, "button_grey", "NO",
           "icon_close", [&panel] { panel.OnClickNo(); });
    Action(ui, "ConsentYesButton", *o.card, {kBottom, {130.0f, 70.0f}, {240.0f, 100.0f}}, "button_green",
           "YES", "icon_check", [&panel] { panel.OnClickYes(); });
    return panel;
}

// The social network's sign-in: who is signing in, typed into a field that takes the focus when tapped.
panels::SignInPanel& BuildSignIn(UiKit& ui, engine::GameObject& canvas) {
    const Overlay o = MakeOverlay(ui, canvas, "SignInPanel", {600.0f, 640.0f}, "SIGN IN");
    auto& panel = Attach<panels::SignInPanel>(o);
    Body(ui, "SignInMessage", *o.card, {kTop, {0.0f, -185.0f}, {520.0f, 120.0f}},
         "Sign in with your social account to play under your name, with your picture and friends.", 34);
    auto& box =
        ui.Image("SignInNameField", *o.card, {kCentre, {0.0f, 20.0f}, {500.0f, 100.0f}}, "panel", true);
    box.color = {0.9f, 0.91f, 1.0f, 1.0f};
    // The box takes the taps for the whole field, including the margin around the text: 20 at each
    // side and 5 above and below, from 500 by 100 against 460 by 90.
    box.raycastTarget = true;
    engine::GameObject& text =
        ui.Node("SignInNameText", box.gameObject(), {kCentre, {0.0f, 0.0f}, {460.0f, 90.0f}});
    auto& field = text.AddComponent<engine::TextField>();
    // Left on, the text would catch the tap meant for the box behind it, and the button that gives
    // it the focus would not be pressed.
    field.raycastTarget = false;
    field.color = UiKit::kInk;
    field.fontSize = 40;
    field.placeholder = "Your name";
    // Takes the limit from the social server's own constant, so the field and the server cannot
    // drift apart on how long a name may be.
    field.characterLimit = platform::social::SocialServer::kLongestName;
    // Submitting from the keyboard runs the same handler as the SIGN IN button, so both ways in
    // get the same checks. The text argument is ignored, as the panel has the field itself through
    // `nameField`.
    field.onSubmit = [&panel](const std::string&) { panel.OnClickSignIn(); };
    auto& focus = box.gameObject().AddComponent<engine::Button>();
    focus.targetGraphic = &box;
    focus.onClick = [&field] { field.Focus(); };
    panel.nameField = &field;
    // Empty until there is something to tell the player; the red colour marks it as a complaint
    // about the input.
    panel.hint = &Body(ui, "SignInHint", *o.card, {kCentre, {0.0f, -65.0f}, {500.0f, 50.0f}}, "", 30);
    panel.hint->color = {0.8f, 0.15f, 0.15f, 1.0f};
    Action(ui, "SignInCancelButton", *o.card, {kBottom, {-130.0f, 70.0f}, {240.0f, 100.0f}}, "button_grey",
           "CANCEL", "", [&panel] { panel.OnClickCancel(); });
    Action(ui, "SignInOkButton", *o.card, {kBottom, {130.0f, 70.0f}, {240.0f, 100.0f}}, "button_green",
           "SIGN IN", "", [&panel] { panel.OnClickSignIn(); });
    return panel;
}

// The social network's share dialog: what the post will say, and whether to post it.
panels::SharePanel& BuildShare(UiKit& ui, engine::GameObject& canvas) {
    const Overlay o = MakeOverlay(ui, canvas, "SharePanel", {600.0f, 640.0f}, "SHARE");
    auto& panel = Attach<panels::SharePanel>(o);
    ui.Image("ShareIcon", *o.card, {kTop, {0.0f, -165.0f}, {100.0f, 100.0f}}, "icon_share");
    // The three labels start empty and are handed to the panel, since the post is not known while
    // the scene is being built.
    panel.titleLabel = &Body(ui, "ShareTitle", *o.card, {kCentre, {0.0f, 70.0f}, {520.0f, 60.0f}}, "", 40);
    panel.descriptionLabel =
        &Body(ui, "ShareDescription", *o.card, {kCentre, {0.0f, -10.0f}, {520.0f, 90.0f}}, "", 32);
    panel.linkLabel = &Body(ui, "ShareLink", *o.card, {kCentre, {0.0f, -85.0f}, {520.0f, 44.0f}}, "", 26);
    panel.linkLabel->color = {0.15f, 0.35f, 0.75f, 1.0f};
    Action(ui, "ShareCancelButton", *o.card, {kBottom, {-130.0f, 70.0f}, {240.0f, 100.0f}}, "button_grey",
           "CANCEL", "", [&panel] { panel.OnClickCancel(); });
    Action(ui, "SharePostButton", *o.card, {kBottom, {130.0f, 70.0f}, {240.0f, 100.0f}}, "button_green",
           "POST", "icon_share", [&panel] { panel.OnClickPost(); });
    return panel;
}

panels::RatingPopUp& BuildRating(UiKit& ui, engine::GameObject& canvas, engine::UrlOpener& opener,
                                 const GameConfig& config) {
    const Overlay o = MakeOverlay(ui, canvas, "RatingPopUp", {580.0f, 660.0f}, "ENJOYING IT?");
    auto& panel = Attach<panels::RatingPopUp>(o);
    panel.urlOpener = &opener;
    panel.storeAppPagePrefix = config.storeAppPagePrefix;
    panel.packageIdentifier = config.packageId;
    engine::GameObject& row = ui.Node("RatingStars", *o.card, {kTop, {0.0f, -190.0f}, {450.0f, 96.0f}});
    auto& stars = row.AddComponent<game::StarsCanvsAnimation>();
    // Centres the row on star 2: the offsets are (i - 2) * 90, so -180, -90, 0, 90 and 180. With
    // stars 84 wide the row spans 444 of its 450. Another number of stars needs another middle
    // value than 2.
    for (int i = 0; i < 5; ++i) {
        auto& star = ui.Image("RatingStar" + std::to_string(i), row,
                              {{0.5f, 0.5f}, {(static_cast<float>(i) - 2.0f) * 90.0f, 0.0f}, {84.0f, 84.0f}},
                              "icon_star");
        // Starts invisible, because the animation added below fades towards a value of 1. Without
        // that animation the star would never be seen.
        star.gameObject().AddComponent<engine::CanvasGroup>().alpha = 0.0f;
        auto& fade = star.gameObject().AddComponent<game::StarsAnimation>();
        fade.fadeValue = 1.0f;
        fade.timeAnimation = 0.25f;
        fade.delayAnimation = 0.12f;
        // Stored from left to right, so the list order matches the order on screen.
        stars.starAnimation.push_back(&fade);
    }
    Body(ui, "RatingMessage", *o.card, {kCentre, {0.0f, 0.0f}, {500.0f, 180.0f}},
         "Tell us with a rating in the store. It only takes a moment!", 40);
    // LATER and RATE both close the stars before the panel hears the answer. A further way out of
    // this panel should keep that order.
    Action(ui, "RatingLaterButton", *o.card, {kBottom, {-130.0f, 70.0f}, {240.0f, 100.0f}}, "button_grey",
           "LATER", "", [&panel, &stars] {
               stars.Close();
               panel.OnClickLater();
           });
    Action(ui, "RatingRateButton", *o.card, {kBottom, {130.0f, 70.0f}, {240.0f, 100.0f}}, "button_green",
           "RATE", "icon_star", [&panel, &stars] {
               stars.Close();
               panel.OnClickRate();
           });
    return panel;
}

// Built by hand because MakeOverlay always adds a header. It keeps the same shape, a root with a
// CanvasGroup, a shade and a card, so Attach and its animations work on it unchanged.
panels::LoadingPanel& BuildLoading(UiKit& ui, engine::GameObject& canvas) {
    engine::GameObject& root = ui.Stretch("LoadingPanel", canvas);
    root.AddComponent<engine::CanvasGroup>();
    ui.Shade("LoadingShade", root, kDim);
    engine::GameObject& card =
        ui.Image("LoadingCard", root, {kCentre, {0.0f, 0.0f}, {360.0f, 300.0f}}, "panel", true).gameObject();
    auto& spinner =
        ui.Image("LoadingSpinner", card, {kCentre, {0.0f, 40.0f}, {120.0f, 120.0f}}, "icon_spinner");
    auto& spin = spinner.gameObject().AddComponent<game::RotationAnimation>();
    spin.rotationSpeed = 240;
    spin.direction = -1;
    Body(ui, "LoadingLabel", card, {kCentre, {0.0f, -75.0f}, {300.0f, 60.0f}}, "LOADING...", 40);
    // The null is the missing title, which Attach does not read.
    return Attach<panels::LoadingPanel>({&root, &card, nullptr});
}

// Opens the store through the economy's "StoreButton" on the menu, whichever part of the scene built it.
void ClickStore(engine::GameObject& menu) {
    // Searches at the moment of the tap, so the store button may be added to the menu after these
    // panels are built. Inactive buttons count too. The tab's own button is named "StoreTabButton"
    // and does not match, so it cannot call itself. With no match the tap does nothing more.
    for (engine::Button* button : menu.GetComponentsInChildren<engine::Button>(true))
        if (button->gameObject().name == "StoreButton" && button->onClick) {
            button->onClick();
            return;
        }
}

// The menu's entrance: rays turning behind the logo, the logo popping in, the round buttons fading in one
// after another, a tab strip that always opens on the home tab, and the rating shortcut.
void AnimateMenus(UiKit& ui, const ScreenRefs& screens, engine::UrlOpener& opener, const GameConfig& config) {
    // Each part of the screens may be absent, and its animation is then left out without affecting
    // the others.
    if (screens.titleRays) {
        auto& rays = screens.titleRays->AddComponent<game::RotationAnimation>();
        rays.rotationSpeed = 18;
    }
    if (screens.title) {
        auto& pop = screens.title->AddComponent<game::PopUpAnimation>();
        pop.scaleX = 0.4f;
        pop.scaleY = 0.4f;
        pop.showTime = 0.45f;
    }
    for (engine::GameObject* card : {screens.pausePanel, screens.gameOverPanel}) {
        if (!card) continue;
        auto& pop = card->AddComponent<game::PopUpAnimation>();
        pop.scaleX = 0.3f;
        pop.scaleY = 0.3f;
    }
    if (screens.menuButtons)
        for (engine::Transform* child : screens.menuButtons->transform.Children()) {
            // Hidden at first, and the UIAnimation beside it has to bring the button in. Only
            // buttons already in the row get this; one added after this call appears without the
            // fade.
            child->gameObject().AddComponent<engine::CanvasGroup>().alpha = 0.0f;
            child->gameObject().AddComponent<game::UIAnimation>();
        }
    // Everything from here on is placed on the main menu, so without one the rating shortcut and
    // the tabs are skipped.
    if (!screens.mainMenu) return;
    engine::GameObject& menu = *screens.mainMenu;

    // The handler only makes the sound; the RatingButton component added next is given what is
    // needed to reach the store page.
    auto& rate = ui.RoundButton("RateButton", menu, {kTopLeft, {80.0f, -80.0f}, {110.0f, 110.0f}},
                                "icon_star", game::PlayButtonClick);
    auto& rating = rate.gameObject().AddComponent<panels::RatingButton>();
    rating.urlOpener = &opener;
    rating.storeAppPagePrefix = config.storeAppPagePrefix;
    rating.packageIdentifier = config.packageId;

    engine::GameObject& tabs = ui.Node("MenuTabs", menu, {kBottom, {0.0f, 50.0f}, {440.0f, 84.0f}});
    // Makes one tab and returns its mark, the highlight that the selector switches. The caption
    // depends on the name: "HomeTab" reads HOME and any other name reads STORE. Capturing
    // everything by reference is fine because the lambda is called only inside this function.
    auto tab = [&](const std::string& name, float x, const std::string& icon, std::function<void()> onClick) {
        engine::GameObject& slot = ui.Node(name, tabs, {kCentre, {x, 0.0f}, {200.0f, 84.0f}});
        // Made before the button and slightly larger, 200 by 84 against 190 by 76, so a rim of 5
        // at the sides and 4 above and below shows around it.
        auto& mark =
            ui.Image(name + "Mark", slot, {kCentre, {0.0f, 0.0f}, {200.0f, 84.0f}}, "cell_selected", true);
        ui.TextButton(name + "Button", slot, {kCentre, {0.0f, 0.0f}, {190.0f, 76.0f}}, "button_blue",
                      name == "HomeTab" ? "HOME" : "STORE", icon, std::move(onClick));
        return &mark.gameObject();
    };
    engine::GameObject* homeMark = tab("HomeTab", -110.0f, "icon_home", game::PlayButtonClick);
    engine::GameObject* storeMark = tab("StoreTab", 110.0f, "icon_store", [&menu] {
        game::PlayButtonClick();
        ClickStore(menu);
    });
    // The selector works on the marks, not the buttons. A new tab's mark belongs in `unselected`,
    // or it would stay lit beside the home tab.
    auto& tabSelector = menu.AddComponent<game::home>();
    tabSelector.selected = homeMark;
    tabSelector.unselected = {storeMark};
}

}  // namespace

void BuildPanels(engine::Engine& engine, const Controllers& controllers, const ScreenRefs& screens,
                 const GameConfig& config) {
    // Lives only for this call, so click handlers must not capture it; they hold panels, fields
    // and scene objects instead.
    UiKit ui(engine);
    engine::Scene& scene = engine.scene();
    engine::GameObject& registryObject = scene.CreateObject("SharedUIManager");
    // Required: it is dereferenced without a check, unlike `adverts`, `services` and `uiManager`,
    // which may be null.
    engine::UrlOpener& opener = *controllers.urlOpener;

    // A child of the registry's object, so the registry and the panels it points to belong to one
    // tree.
    engine::GameObject& canvas = scene.CreateObject("PanelCanvas", &registryObject);
    canvas.AddComponent<engine::Canvas>().sortingOrder = kPanelsSortingOrder;

    auto& registry = registryObject.AddComponent<panels::SharedUIManager>();
    registry._loadingPanel = &BuildLoading(ui, canvas);
    registry._ratingPopUp = &BuildRating(ui, canvas, opener, config);
    registry._consentPanel = &BuildConsent(ui, canvas, opener, config, controllers.adverts);
    registry._confirmbuypanel = &BuildBuyPanel(ui, canvas);
    registry._popUpPanel = &BuildPopUp(ui, canvas);
    auto& signIn = BuildSignIn(ui, canvas);
    auto& share = BuildShare(ui, canvas);
    // Without online services no host is made. The sign-in and share panels still exist then, but
    // stay inactive with nothing here to open them.
    if (controllers.services) {
        auto& host = scene.CreateObject("SocialDialogs", &registryObject).AddComponent<SocialDialogHost>();
        host.dialogs = controllers.services->socialDialogs;
        host.signIn = &signIn;
        host.share = &share;
        // The social dialogs borrow the general pop-up, the same object the UI manager gets below,
        // so the two share its texts and buttons.
        host.code = registry._popUpPanel;
    }

    if (controllers.uiManager) controllers.uiManager->popUpPanel = registry._popUpPanel;
    AnimateMenus(ui, screens, opener, config);
}

}  // namespace app
