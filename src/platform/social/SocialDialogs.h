#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/social/SocialTypes.h"

namespace platform::social {

// Where a social provider asks the player something: who is signing in and whether to post a shared
// link (the embedded provider), or which code to enter on another device (the network's device login). The
// provider and the game's panels share it: the app attaches its panels when the scene that draws them is
// built. With no dialog attached, or one already open, the provider's call fails.
//
// A dialog that agreed to show (returned true) calls its answer exactly once, on the main thread; it may
// do so at once or frames later, when the player presses a button.
class SocialDialogs {
public:
    struct SignInAnswer {
        bool cancelled = false;
        // The name the player signs in as; the account of that name is made when there is none.
        std::string name;
    };
    using SignInAnswered = std::function<void(const SignInAnswer&)>;
    // Shows the sign-in dialog for the asked permissions; false when it cannot now.
    using SignInDialog = std::function<bool(const std::vector<std::string>& permissions, SignInAnswered)>;

    // `posted` is false when the player cancelled.
    using ShareAnswered = std::function<void(bool posted)>;
    using ShareDialog = std::function<bool(const ShareLinkContent& content, ShareAnswered)>;

    // Tells the player to open `address` on another device and enter `userCode` there; the sign-in goes on
    // without an answer.
    using CodeDialog = std::function<void(const std::string& userCode, const std::string& address)>;

    // Each replaces the dialog; an empty one takes it away.
    void SetSignInDialog(SignInDialog dialog) { signIn_ = std::move(dialog); }
    void SetShareDialog(ShareDialog dialog) { share_ = std::move(dialog); }
    void SetCodeDialog(CodeDialog dialog) { code_ = std::move(dialog); }
    bool HasSignInDialog() const { return static_cast<bool>(signIn_); }
    bool HasShareDialog() const { return static_cast<bool>(share_); }

    bool AskSignIn(const std::vector<std::string>& permissions, SignInAnswered answered) const {
        return signIn_ && signIn_(permissions, std::move(answered));
    }
    bool AskShare(const ShareLinkContent& content, ShareAnswered answered) const {
        return share_ && share_(content, std::move(answered));
    }
    // False when no dialog is attached to show the code.
    bool ShowCode(const std::string& userCode, const std::string& address) const {
        if (!code_) return false;
        code_(userCode, address);
        return true;
    }

private:
    SignInDialog signIn_;
    ShareDialog share_;
    CodeDialog code_;
};

}  // namespace platform::social
