#pragma once

#include <string>

namespace economy {

// The coin balance operations other screens pay through. Every caller passes the currency "CN".
class CoinWallet {
public:
    virtual ~CoinWallet() = default;
    virtual void AddCash(const std::string& currId, int curramt) = 0;
};

}  // namespace economy
