#pragma once
// The process's peak resident memory, for benchmarks whose goal is a
// memory bound: reset before the job, read after it (Linux only).

#include <fstream>
#include <string>

// Writing 5 to clear_refs resets the peak resident size.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double PeakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
