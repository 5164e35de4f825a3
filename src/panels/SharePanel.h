#pragma once

#include <functional>
#include <string>

#include "panels/ShowHidable.h"

namespace engine {
class Text;
}

namespace panels {

// The social network's share dialog asked in the game: what will be posted (title, description and the
// address) with Post and Cancel. Ask shows it and answers exactly once: Post as posted, Cancel (or the
// panel going away with the scene) as not.
class SharePanel : public engine::Cloneable<SharePanel, ShowHidable> {
public:
    using Answered = std::function<void(bool posted)>;

    engine::Text* titleLabel = nullptr;
    engine::Text* descriptionLabel = nullptr;
    engine::Text* linkLabel = nullptr;

    // False, showing nothing, while a question is open or the panel is still on screen.
    bool Ask(const std::string& title, const std::string& description, const std::string& link,
             Answered answered);
    bool Asking() const { return static_cast<bool>(answered_); }

    void OnClickPost();
    void OnClickCancel();
    void OnDestroy() override;

private:
    void Finish(bool posted);

    Answered answered_;
};

}  // namespace panels
