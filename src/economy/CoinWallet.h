#pragma once

#include <string>

namespace economy {

// The coin balance operations other screens pay through. Every caller passes the currency "CN".
class CoinWallet {
public:
    virtual ~CoinWallet() = default;
    virtual void AddCash(const std::string& currId, int curramt) = 0;
    // An advert's coin reward, paid once for the showing `showingId` however often it is asked for, and
    // tried again when the write fails.
    virtual void AddReward(int amount, const std::string& showingId) = 0;
};

}  // namespace economy
