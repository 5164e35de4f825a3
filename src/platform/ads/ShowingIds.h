#pragma once

#include <cstdint>
#include <string>

namespace platform::ads {

// Names for advert showings that no other showing shares, in this run or any other: a random prefix
// drawn from the system's entropy when the namer is made, and a count. A reward is paid once per name,
// so a name used again after a restart would cost the player a reward.
class ShowingIds {
public:
    ShowingIds();
    std::string Next();

private:
    std::string prefix_;
    std::uint64_t count_ = 0;
};

}  // namespace platform::ads
