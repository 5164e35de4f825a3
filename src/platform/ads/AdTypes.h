#pragma once

#include <string>

namespace platform::ads {

// Where an advert is shown and what watching it to the end earns. `showingId` names the one showing the
// notification is about, unique across runs of the game, so a reward can be paid once per showing
// however often it is heard of; empty from a network that does not name its showings.
struct Placement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
    std::string showingId;
};

enum class AdErrorCode {
    NotInitialized,
    InvalidArgument,
    NoFill,
    NotReady,
};

struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};

}  // namespace platform::ads
