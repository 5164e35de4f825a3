#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Services.h"
#include "economy/EconomyGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "platform/social/SocialDialogs.h"

namespace identity::testing {

// The player at the embedded social network's sign-in dialog: answers each time it is shown, with a name
// or a cancel. It takes the dialog's place, so the tests of the flow do not depend on its panel.
struct SocialPlayer {
    SocialPlayer(std::string answer, bool cancels = false) : name(std::move(answer)), cancel(cancels) {}

    std::string name;
    bool cancel = false;
    int asked = 0;
    std::vector<std::string> permissions;

    void AttachTo(economy::testing::EconomyGame& game) {
        Services(game).socialDialogs->SetSignInDialog(
            [this](const std::vector<std::string>& asked_for,
                   const platform::social::SocialDialogs::SignInAnswered& answer) {
                ++asked;
                permissions = asked_for;
                answer({cancel, name});
                return true;
            });
    }

    static app::Services& Services(economy::testing::EconomyGame& game) {
        engine::GameObject* holder = game.Engine().scene().Find("Services");
        EXPECT_NE(holder, nullptr);
        return *holder->GetComponent<app::ServiceHost>()->services;
    }
};

}  // namespace identity::testing
