/*
 * Keeps one interstitial and one rewarded video loaded and turns their showings into listener
 * notifications. A slot is filled by Fill, Try and Filled, which go through the sources until an
 * advert loads or the attempts run out. Show empties the slot and hands a showing to the screen,
 * and its reports return through Heard, which notifies the listener and refills the rewarded slot.
 * Init must come first, since Fill does nothing before it. Callbacks that may outlive the network
 * hold a weak pointer to alive_ and check it before touching any member.
 */
#include "platform/ads/HouseAdNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "platform/ads/NoFillAdNetwork.h"

namespace platform::ads {

// Members are built in the order the class declares them, so options_ and tracker_ must stay
// declared ahead of media_ and loader_, which are built from them.
HouseAdNetwork::HouseAdNetwork(engine::MainThreadQueue& queue,
                               const std::shared_ptr<engine::HttpClient>& http,
                               std::shared_ptr<AdScreen> screen, Options options)
    : notifier_(queue),
      screen_(std::move(screen)),
      options_(std::move(options)),
      tracker_(std::make_shared<AdTracker>(http)),
      media_(http, {options_.assetsDir, options_.cacheDir, 16, options_.mediaTimeout}),
      loader_(queue, http, tracker_, media_, options_.loader) {}

// Members are destroyed in reverse order of declaration, so alive_, declared last, goes first, and
// a callback fired while the others are torn down already finds it expired.
HouseAdNetwork::~HouseAdNetwork() = default;

std::vector<std::string> HouseAdNetwork::Sources() const {
    if (!options_.adServerUrl.empty()) return {options_.adServerUrl};
    std::vector<std::filesystem::path> documents;
    std::error_code error;
    // With the error code given, a missing folder yields no entries instead of throwing, and the
    // list comes back empty.
    for (const auto& entry :
         std::filesystem::directory_iterator(options_.assetsDir / kInventoryFolder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".xml")
            documents.push_back(entry.path());
    // Directory order is unspecified; sorting makes the turns the same on each device.
    std::sort(documents.begin(), documents.end());
    std::vector<std::string> files;
    files.reserve(documents.size());
    for (const auto& document : documents) files.push_back(document.string());
    return files;
}

void HouseAdNetwork::Init(const std::string& appKey) {
    if (appKey.empty()) {
        notifier_.Post([](AdListener& listener) {
            listener.OnInitializationFailed({AdErrorCode::InvalidArgument, NoFillAdNetwork::kMissingAppKey});
        });
        return;
    }
    // The sources are read on the first successful call alone. A repeated Init still answers with
    // completion, and its Fill does nothing while a video is loaded or loading.
    if (!initialized_) {
        initialized_ = true;
        sources_ = Sources();
        if (sources_.empty()) engine::LogWarning("house adverts: the inventory holds no advert");
    }
    notifier_.Post([](AdListener& listener) { listener.OnInitializationCompleted(); });
    Fill(rewarded_);
}

void HouseAdNetwork::LoadInterstitial() {
    if (!initialized_) {
        notifier_.Post([](AdListener& listener) {
            listener.OnInterstitialAdLoadFailed(
                {AdErrorCode::NotInitialized, NoFillAdNetwork::kNotInitialized});
        });
        return;
    }
    // An advert already waiting answers the request without a new load.
    if (interstitial_.ad) {
        notifier_.Post([](AdListener& listener) { listener.OnInterstitialAdReady(); });
        return;
    }
    // Counted before Fill, because an empty inventory fails inside that call and Filled answers
    // only the requests counted so far. Three calls during one load make three answers.
    ++interstitial_.waiting;
    Fill(interstitial_);
}

void HouseAdNetwork::ShowInterstitial(const std::string& placementName) {
    Show(interstitial_, placementName);
}

void HouseAdNetwork::ShowRewardedVideo(const std::string& placementName) {
    // Read before Show, which empties the slot. When a video was there, either the showing refills
    // the slot as it finishes or a refused video goes back into it.
    const bool hadVideo = rewarded_.ad.has_value();
    Show(rewarded_, placementName);
    // A request that found nothing asks for the next video, so a later one may find it.
    if (!hadVideo) Fill(rewarded_);
}

void HouseAdNetwork::Fill(Slot& slot) {
    // One load at a time per slot; requests made meanwhile are answered by the load under way.
    if (!initialized_ || slot.ad || slot.loading) return;
    slot.loading = true;
    // Each inventory document gets one try per load, so three documents allow three attempts; an
    // ad server is asked once.
    Try(slot, options_.adServerUrl.empty() ? sources_.size() : 1);
}

void HouseAdNetwork::Try(Slot& slot, std::size_t attemptsLeft) {
    // Reached with no attempts only when the inventory is empty, since Filled calls back here just
    // while some are left.
    if (attemptsLeft == 0 || sources_.empty()) {
        AdLoader::Result none;
        none.code = VastErrorCode::NoAdAfterWrapper;
        none.error = "the inventory holds no advert";
        Filled(slot, std::move(none), 0);
        return;
    }
    // Both slots advance the same counter, so they share the turns: with three documents, a
    // counter of 4 picks index 1, the second.
    const std::string source = sources_[nextSource_ % sources_.size()];
    ++nextSource_;
    // The slot is captured by reference, which holds because slots are members: they live as long
    // as alive_ is checked to.
    auto onDone = [this, alive = std::weak_ptr<bool>(alive_), &slot, attemptsLeft](AdLoader::Result result) {
        if (alive.expired()) return;
        Filled(slot, std::move(result), attemptsLeft - 1);
    };
    if (options_.adServerUrl.empty()) {
        loader_.LoadFile(source, std::move(onDone));
    } else {
        loader_.Load(source, std::move(onDone));
    }
}

void HouseAdNetwork::Filled(Slot& slot, AdLoader::Result result, std::size_t attemptsLeft) {
    // With three documents of which none loads, this is called with 2, 1 and then 0 attempts left,
    // and the last call gives up.
    if (!result.creative && attemptsLeft > 0) {
        engine::LogWarning("house adverts: " + result.error + "; trying the next advert");
        Try(slot, attemptsLeft);
        return;
    }
    slot.loading = false;
    // Takes the count and zeroes it together, so no request is answered twice. It stays 0 for the
    // rewarded slot, whose failed loads are therefore only logged.
    const int waiting = std::exchange(slot.waiting, 0);
    if (!result.creative) {
        engine::LogWarning("house adverts: no advert loaded: " + result.error);
        const AdError error{AdErrorCode::NoFill, result.error};
        for (int i = 0; i < waiting; ++i)
            notifier_.Post([error](AdListener& listener) { listener.OnInterstitialAdLoadFailed(error); });
        return;
    }
    slot.ad = std::move(result.creative);
    if (slot.format == AdFormat::RewardedVideo) {
        notifier_.Post([](AdListener& listener) { listener.OnRewardedVideoAvailabilityChanged(true); });
        return;
    }
    for (int i = 0; i < waiting; ++i)
        notifier_.Post([](AdListener& listener) { listener.OnInterstitialAdReady(); });
}

void HouseAdNetwork::Show(Slot& slot, const std::string& placementName) {
    if (!slot.ad) {
        ShowFailed(slot.format, {AdErrorCode::NotReady, slot.format == AdFormat::Interstitial
                                                            ? NoFillAdNetwork::kNoInterstitial
                                                            : NoFillAdNetwork::kNoRewardedVideo});
        return;
    }
    // Out of the slot before the player has it: a player that fails at once must find the slot empty,
    // so that the next advert loads.
    AdCreative ad = std::move(*slot.ad);
    slot.ad.reset();
    // The showing gets a copy of the advert, because the original returns to the slot if the
    // screen refuses it. The player shares ownership of the showing and may keep it longer than
    // the network lives, hence the alive_ check in its report.
    auto showing = std::make_shared<AdShowing>(
        ad, slot.format, placementName, tracker_,
        [this, alive = std::weak_ptr<bool>(alive_)](AdShowing::Event event, const AdShowing& from) {
            if (!alive.expired()) Heard(event, from);
        },
        showingIds_.Next());
    // A refusal costs no advert: it goes back into the slot and can be shown later without a new
    // load.
    if (!screen_ || !screen_->Present(showing)) {
        slot.ad = std::move(ad);
        ShowFailed(slot.format, {AdErrorCode::NotReady, kNoPlayer});
        return;
    }
    if (slot.format == AdFormat::RewardedVideo)
        notifier_.Post([](AdListener& listener) { listener.OnRewardedVideoAvailabilityChanged(false); });
}

void HouseAdNetwork::ShowFailed(AdFormat format, const AdError& error) {
    if (format == AdFormat::Interstitial) {
        notifier_.Post([error](AdListener& listener) { listener.OnInterstitialAdShowFailed(error); });
    } else {
        notifier_.Post([error](AdListener& listener) { listener.OnRewardedVideoAdShowFailed(error); });
    }
}

// Maps a showing's reports to the listener methods of its format. The end of an interstitial
// matches no branch, so the listener hears nothing until it closes.
void HouseAdNetwork::Heard(AdShowing::Event event, const AdShowing& showing) {
    using Event = AdShowing::Event;
    const bool rewarded = showing.Format() == AdFormat::RewardedVideo;
    // Copied into the notifications, which run later, when the showing may be gone.
    const Placement placement{showing.PlacementName(), kRewardName, 1, showing.Id()};
    // A failure after the first frame reaches the listener as a close, since it has already heard
    // the advert open; one before it is a failed show.
    const bool closes = event == Event::Closed || (event == Event::Failed && showing.Opened());
    if (event == Event::Failed && !showing.Opened()) {
        engine::LogWarning("house adverts: the advert could not be played: " + showing.FailureText());
        ShowFailed(showing.Format(), {AdErrorCode::NotReady, showing.FailureText()});
    } else if (event == Event::Opened) {
        notifier_.Post([rewarded](AdListener& listener) {
            if (rewarded) {
                listener.OnRewardedVideoAdOpened();
                listener.OnRewardedVideoAdStarted();
            } else {
                listener.OnInterstitialAdOpened();
                listener.OnInterstitialAdShowSucceeded();
            }
        });
    } else if (event == Event::Ended && rewarded) {
        // AdShowing reports its end once at most, so the reward is posted once per showing, and
        // before the close.
        notifier_.Post([placement](AdListener& listener) {
            listener.OnRewardedVideoAdEnded();
            listener.OnRewardedVideoAdRewarded(placement);
        });
    } else if (event == Event::Clicked) {
        notifier_.Post([rewarded, placement](AdListener& listener) {
            if (rewarded) {
                listener.OnRewardedVideoAdClicked(placement);
            } else {
                listener.OnInterstitialAdClicked();
            }
        });
    } else if (closes) {
        notifier_.Post([rewarded](AdListener& listener) {
            if (rewarded) {
                listener.OnRewardedVideoAdClosed();
            } else {
                listener.OnInterstitialAdClosed();
            }
        });
    }
    // Finished() is already true here on a close or failure, because AdShowing sets it before
    // reporting. Interstitials are not refilled; they wait for LoadInterstitial.
    if (rewarded && showing.Finished()) Fill(rewarded_);
}

}  // namespace platform::ads
