#pragma once

#include <cstdint>

namespace bench {

// Counts the C++ heap allocations (every form of operator new) a thread makes while counting is on.
// Only the thread that turns it on is counted, so the mixer's and the services' threads do not blur
// what a frame of the main thread allocates.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    std::uint64_t Count() const;
};

}  // namespace bench
