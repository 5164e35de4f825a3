/*
 * Turns a player's reports of one advert into tracking requests and reports to the network. The
 * flags opened_, ended_ and finished_ only move forward, and each method checks them first, so a
 * repeated or late report changes nothing. Reached and Ended go through FirstFrameShown, which
 * keeps the opening ahead of the rest. Requests pass through Tell, which drops addresses already
 * used, and flags are set before report_ is called, so the receiver reads the new state.
 */
#include "platform/ads/AdShowing.h"

#include <algorithm>
#include <array>

namespace platform::ads {

namespace {

// Indexed by quartilesPassed_, so the names must stay in playback order.
constexpr std::array<const char*, 3> kQuartiles = {"firstQuartile", "midpoint", "thirdQuartile"};

}  // namespace

AdShowing::AdShowing(AdCreative creative, AdFormat format, std::string placement,
                     std::shared_ptr<AdTracker> tracker, Report report, std::string id)
    : creative_(std::move(creative)),
      format_(format),
      placement_(std::move(placement)),
      tracker_(std::move(tracker)),
      report_(std::move(report)),
      id_(std::move(id)) {}

bool AdShowing::Closable(double seconds) const {
    if (ended_) return true;
    if (format_ == AdFormat::RewardedVideo) return false;
    // Without a skip offset this is false, so such an interstitial closes only once ended.
    return creative_.skipOffsetSeconds && seconds >= *creative_.skipOffsetSeconds;
}

void AdShowing::FirstFrameShown() {
    if (finished_ || opened_) return;
    // Set before the requests so that Tell sends a playhead with them, 0 for a first frame.
    opened_ = true;
    Tell(creative_.impressions);
    TellEvent("creativeView");
    TellEvent("start");
    report_(Event::Opened, *this);
}

void AdShowing::Reached(double seconds) {
    if (finished_ || ended_) return;
    FirstFrameShown();
    // A seek back or a late report never lowers the position.
    position_ = std::max(position_, seconds);
    const double duration = creative_.durationSeconds;
    // With no known duration the quartiles wait for Ended.
    if (duration <= 0.0) return;
    // A jump passes several at once: 11 s into a 20 s clip sends the quartiles at 5 s and 10 s and
    // leaves the one at 15 s.
    while (quartilesPassed_ < static_cast<int>(kQuartiles.size()) &&
           position_ >= duration * (quartilesPassed_ + 1) / 4.0)
        TellEvent(kQuartiles[static_cast<std::size_t>(quartilesPassed_++)]);
}

void AdShowing::Ended() {
    if (finished_ || ended_) return;
    FirstFrameShown();
    position_ = std::max(position_, creative_.durationSeconds);
    while (quartilesPassed_ < static_cast<int>(kQuartiles.size()))
        TellEvent(kQuartiles[static_cast<std::size_t>(quartilesPassed_++)]);
    ended_ = true;
    TellEvent("complete");
    report_(Event::Ended, *this);
}

// Each tap is reported to the network, though its addresses are requested just for the first.
void AdShowing::Clicked() {
    if (finished_) return;
    Tell(creative_.clickTracking);
    report_(Event::Clicked, *this);
}

void AdShowing::Closed() {
    if (finished_) return;
    // An advert closed before its first frame, or after its end, sends no closing event.
    if (opened_ && !ended_) {
        const bool skipped = creative_.skipOffsetSeconds && position_ >= *creative_.skipOffsetSeconds;
        TellEvent(skipped ? "skip" : "closeLinear");
    }
    finished_ = true;
    report_(Event::Closed, *this);
}

void AdShowing::Failed(VastErrorCode code, const std::string& why) {
    if (finished_) return;
    VastMacros macros;
    macros.errorCode = code;
    if (opened_) macros.adPlayhead = position_;
    Tell(creative_.errors, macros);
    failure_ = why;
    finished_ = true;
    report_(Event::Failed, *this);
}

void AdShowing::Tell(const std::vector<std::string>& addresses, VastMacros macros) {
    std::vector<std::string> fresh;
    // told_ holds addresses before their macros are filled and spans all events, so one listed
    // under two events is requested for the first alone.
    for (const std::string& address : addresses)
        if (told_.insert(address).second) fresh.push_back(address);
    if (fresh.empty()) return;
    if (!macros.adPlayhead && opened_) macros.adPlayhead = position_;
    tracker_->Ping(fresh, std::move(macros));
}

void AdShowing::TellEvent(const std::string& event) {
    std::vector<std::string> addresses;
    const auto [first, last] = creative_.events.equal_range(event);
    for (auto it = first; it != last; ++it) addresses.push_back(it->second);
    Tell(addresses);
}

}  // namespace platform::ads
