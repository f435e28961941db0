#pragma once
// Media time on QueryPerformanceCounter: started at a frame's time, held while paused.
// Every seek starts it again under the seek's serial.
#include <windows.h>

#include <cstdint>
#include <mutex>

namespace lv::video {

inline constexpr int64_t kSecondUs = 1'000'000;

int64_t QpcMicroseconds();

class MediaClock {
public:
    void Start(int64_t timeUs, int serial);
    // Moves the clock without stopping it (the audio clock's correction).
    void Set(int64_t timeUs);
    void Reset();
    void Pause();
    void Resume();
    bool started(int serial);
    bool started();
    int64_t Now();

private:
    int64_t NowLocked(int64_t qpc) const;

    std::mutex lock_;
    bool started_ = false;
    bool paused_ = false;
    int serial_ = -1;
    int64_t anchorUs_ = 0;   // media time at anchorQpc_
    int64_t anchorQpc_ = 0;  // microseconds
};

}  // namespace lv::video
