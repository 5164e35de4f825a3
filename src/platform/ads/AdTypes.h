#pragma once

#include <string>

namespace platform::ads {

// Where an advert is shown and what watching it to the end earns.
struct Placement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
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
