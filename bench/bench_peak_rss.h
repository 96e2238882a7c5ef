#pragma once
// The process's resident memory as the kernel counts it, for benchmarks that report how much
// a stretch of work made the process grow at its peak (Linux; elsewhere the figures are 0 or -1).
#include <cstdio>
#include <cstring>

namespace bench {

// A "Vm...:" line of /proc/self/status in KiB, or 0 where there is none.
inline long StatusKib(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &kib);
            break;
        }
    }
    std::fclose(f);
    return kib;
}

// Where the peak is counted from: the peak is set back to what is resident now. Only the first
// run of a benchmark in a process says what its work costs from cold: later runs find the
// driver's code and caches already resident, so keep the first figure (a function's static).
struct PeakRss {
    long startKib = 0;
    bool reset = false;
    PeakRss() {
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            reset = std::fputs("5", f) >= 0;  // 5: reset the peak resident set size
            reset = std::fclose(f) == 0 && reset;
        }
        startKib = StatusKib("VmRSS");
    }
    // How far above the start the process has been at its highest since, in MiB; -1 where
    // the peak could not be set back, so an earlier peak would be counted.
    double GrowthMib() const {
        if (!reset) return -1;
        const long peak = StatusKib("VmHWM");
        return peak > startKib ? static_cast<double>(peak - startKib) / 1024.0 : 0.0;
    }
};

}  // namespace bench
