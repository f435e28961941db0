/*
 * Keeps a media time that runs with the performance counter from an anchor, a pair of media time
 * and counter time. Start and Set move the anchor, Pause freezes it and Resume lets it run on.
 */
#include "MediaClock.h"

namespace lv::video {

int64_t QpcMicroseconds() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // In 64-bit integers the product would overflow after about 10.7 days of counting at 10 MHz.
    return static_cast<int64_t>(static_cast<long double>(now.QuadPart) * 1'000'000 / frequency);
}

// The caller holds lock_. Anchored at 5000000 and read 40000 us later, it gives 5040000.
int64_t MediaClock::NowLocked(int64_t qpc) const {
    if (!started_) return 0;
    return paused_ ? anchorUs_ : anchorUs_ + (qpc - anchorQpc_);
}

// Leaves paused_ alone: started during a pause, the clock holds timeUs until Resume.
void MediaClock::Start(int64_t timeUs, int serial) {
    std::lock_guard<std::mutex> guard(lock_);
    started_ = true;
    serial_ = serial;
    anchorUs_ = timeUs;
    anchorQpc_ = QpcMicroseconds();
}

void MediaClock::Set(int64_t timeUs) {
    std::lock_guard<std::mutex> guard(lock_);
    if (paused_) return;  // a correction that arrives after the pause must not move the held time
    anchorUs_ = timeUs;
    anchorQpc_ = QpcMicroseconds();
}

void MediaClock::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    started_ = false;
    serial_ = -1;
}

void MediaClock::Pause() {
    std::lock_guard<std::mutex> guard(lock_);
    if (paused_) return;
    int64_t qpc = QpcMicroseconds();
    // Must be read before paused_ is set, or the time since the last anchor would be lost.
    anchorUs_ = NowLocked(qpc);
    anchorQpc_ = qpc;
    paused_ = true;
}

void MediaClock::Resume() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!paused_) return;
    paused_ = false;
    // Only the counter side moves, so the pause itself does not count.
    anchorQpc_ = QpcMicroseconds();
}

bool MediaClock::started(int serial) {
    std::lock_guard<std::mutex> guard(lock_);
    return started_ && serial_ == serial;
}

bool MediaClock::started() {
    std::lock_guard<std::mutex> guard(lock_);
    return started_;
}

int64_t MediaClock::Now() {
    std::lock_guard<std::mutex> guard(lock_);
    return NowLocked(QpcMicroseconds());
}

}  // namespace lv::video
