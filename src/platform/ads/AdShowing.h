#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/AdCreative.h"
#include "platform/ads/AdTracker.h"
#include "platform/ads/VastError.h"

namespace platform::ads {

enum class AdFormat { Interstitial, RewardedVideo };

// One showing of a loaded advert. The network does not draw: it hands the showing to the player on the
// advert screen, and the player reports what the viewer saw, on the main thread, as it happens. The
// showing turns the reports into VAST tracking (each address requested at most once per showing) and
// into the network's notifications. Reports out of order are taken as far as they make sense (an end
// without a first frame counts the first frame too); reports after a close or a failure are ignored.
class AdShowing {
public:
    enum class Event { Opened, Ended, Clicked, Closed, Failed };
    // What the network hears, with the showing it came from.
    using Report = std::function<void(Event, const AdShowing&)>;

    // `id` names this showing among every showing of the network, across runs.
    AdShowing(AdCreative creative, AdFormat format, std::string placement, std::shared_ptr<AdTracker> tracker,
              Report report, std::string id = {});

    const AdCreative& Creative() const { return creative_; }
    const std::string& Id() const { return id_; }
    AdFormat Format() const { return format_; }
    const std::string& PlacementName() const { return placement_; }
    // Whether the viewer may close the advert after `seconds` of it: a rewarded video only once it has
    // ended; an interstitial from its skip offset on, or at its end.
    bool Closable(double seconds) const;

    // The first picture is on screen: the impression and `start`.
    void FirstFrameShown();
    // Playback has reached `seconds`: each quartile passed, once.
    void Reached(double seconds);
    // The clip played to its end: the quartiles left and `complete`.
    void Ended();
    // The viewer tapped the video: `ClickTracking`. The player opens Creative().clickThrough.
    void Clicked();
    // The viewer closed the advert: before its end that is a `skip` (at or after the skip offset) or a
    // `closeLinear`.
    void Closed();
    // The advert could not be played: its `Error` addresses with `code`.
    void Failed(VastErrorCode code, const std::string& why);

    bool Opened() const { return opened_; }
    bool Completed() const { return ended_; }
    bool Finished() const { return finished_; }
    const std::string& FailureText() const { return failure_; }

private:
    void Tell(const std::vector<std::string>& addresses, VastMacros macros = {});
    void TellEvent(const std::string& event);

    AdCreative creative_;
    AdFormat format_;
    std::string placement_;
    std::shared_ptr<AdTracker> tracker_;
    Report report_;
    std::string id_;
    std::set<std::string> told_;
    double position_ = 0.0;
    int quartilesPassed_ = 0;
    bool opened_ = false;
    bool ended_ = false;
    bool finished_ = false;
    std::string failure_;
};

}  // namespace platform::ads
