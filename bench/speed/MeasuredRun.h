#pragma once

#include <string>
#include <vector>

namespace bench {

// One run of a program as a child process: the wall time from starting it to the moment it exits, and
// the peak resident memory of the program itself. The peak is read from the child's own memory at its
// exit (the child is traced and stopped there), not from the process accounting, which would also count
// the pages the child shared with this benchmark between fork and exec.
struct MeasuredRun {
    double milliseconds = 0.0;
    double peakMegabytes = 0.0;
    int exitStatus = -1;
};

// Output goes to /dev/null. Throws std::runtime_error when the program cannot be started or traced.
MeasuredRun RunMeasured(const std::vector<std::string>& command);

}  // namespace bench
