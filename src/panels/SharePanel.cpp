/*
 * Keeps at most one pending answer callback. Its presence is what marks a question as open, and
 * each way out takes it away before calling it, so a second click does nothing.
 */
#include "panels/SharePanel.h"

#include "engine/ui/Text.h"

namespace panels {

bool SharePanel::Ask(const std::string& title, const std::string& description, const std::string& link,
                     Answered answered) {
    // Asking turns false while the hide animation still keeps the panel visible, so Showing is
    // tested too; Show would throw.
    if (Asking() || Showing() || !answered) return false;
    answered_ = std::move(answered);
    if (titleLabel) titleLabel->text = title;
    if (descriptionLabel) descriptionLabel->text = description;
    if (linkLabel) linkLabel->text = link;
    Show(true, nullptr);
    return true;
}

void SharePanel::OnClickPost() {
    if (Asking()) Finish(true);
}

void SharePanel::OnClickCancel() {
    if (Asking()) Finish(false);
}

void SharePanel::OnDestroy() {
    if (!Asking()) return;
    // Nobody can answer any more: nothing is posted.
    auto answered = std::move(answered_);
    answered_ = nullptr;
    answered(false);
}

void SharePanel::Finish(bool posted) {
    auto answered = std::move(answered_);
    answered_ = nullptr;
    if (Showing()) Hide(true, nullptr);
    answered(posted);
}

}  // namespace panels
