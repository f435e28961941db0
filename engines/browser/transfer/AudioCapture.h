#pragma once
// What the system plays, as levels about 30 times a second: WASAPI loopback capture on
// the default output. Without a loopback device the levels are zeros at the same rate,
// so visualisers idle instead of freezing.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "AudioLevels.h"
#include "base/Handles.h"

namespace lvb {

constexpr int kLevelsPerSecond = 30;

// Where the levels come from. Tests replace the system's sound.
enum class SoundSource : int {
    System = 0,    // loopback on the default output, zeros without one
    NoDevice = 1,  // as when the system offers no loopback device
    Tone = 2,      // a full-scale sine on each channel (0 Hz: silence)
};
void SetSoundSourceForTesting(SoundSource source, int leftHz, int rightHz);

// What is running, for tests: captures started since the bridge loaded, and the source of
// the capture running now (-1 none, else a SoundSource; System with no loopback device
// reads as NoDevice).
struct SoundStatistics {
    int capturesStarted = 0;
    int runningSource = -1;
};
SoundStatistics CurrentSoundStatistics();

// One capture thread, started and stopped by its owner; the sink runs on that thread.
class AudioCapture {
public:
    using Sink = std::function<void(const AudioLevels&)>;
    explicit AudioCapture(Sink sink);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Both may be called again and again; Stop waits for the thread. Never from the sink.
    void Start();
    void Stop();

private:
    void Run();

    Sink sink_;
    std::mutex lock_;
    std::thread thread_;
    lv::UniqueHandle stop_;
};

}  // namespace lvb
