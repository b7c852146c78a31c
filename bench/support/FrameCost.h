#pragma once
// What one stretch of work cost the calling thread, in figures a loaded machine does
// not bend: its own CPU time (time spent waiting for a core is left out) and, where the
// kernel lets a process count them, the instructions it retired.

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

namespace bench_support {

class FrameCost {
public:
    FrameCost() {
        perf_event_attr a{};
        a.size = sizeof a;
        a.type = PERF_TYPE_HARDWARE;
        a.config = PERF_COUNT_HW_INSTRUCTIONS;
        a.disabled = 1;
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
        if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    ~FrameCost() {
        if (fd_ >= 0) close(fd_);
    }
    FrameCost(const FrameCost&) = delete;
    FrameCost& operator=(const FrameCost&) = delete;

    /// whether instructions are counted (no: perf_event_paranoid, a container, no PMU)
    bool countsInstructions() const { return fd_ >= 0; }

    void Start() {
        cpu0_ = ThreadCpuMs();
        ins0_ = Instructions();
    }
    /// thread CPU milliseconds since Start
    double cpuMs() const { return ThreadCpuMs() - cpu0_; }
    /// instructions since Start (0 when not counted)
    uint64_t instructions() const { return Instructions() - ins0_; }

private:
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    uint64_t Instructions() const {
        uint64_t n = 0;
        if (fd_ < 0 || read(fd_, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) return 0;
        return n;
    }
    int fd_ = -1;
    double cpu0_ = 0;
    uint64_t ins0_ = 0;
};

} // namespace bench_support
