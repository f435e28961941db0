// The sound levels' cost: one update of 128 levels (window, one FFT for both channels,
// 64 bands a channel, the narrow low bands read at their centres) against the bare
// transform of the same size, and as a share of the 33 ms between two updates.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include "AudioCapture.h"
#include "AudioLevels.h"
#include "HostScript.h"

namespace {

// Each round times 100 calls together, so that the clock's resolution hardly matters, and yields
// the time of one call. The median then ignores rounds disturbed by other work: of 15 sorted
// rounds it is the one at index 7.
double MedianMicroseconds(int rounds, const std::function<void()>& work) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < 100; ++i) work();
        QueryPerformanceCounter(&end);
        times.push_back(1e6 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart / 100);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const int rate = 48000;
    lvb::SpectrumAnalyser analyser(rate);
    const size_t size = analyser.windowSize();
    // Interleaved, left then right, so twice as many floats as the window has samples.
    std::vector<float> stereo(2 * size);
    for (size_t i = 0; i < size; ++i) {
        // The factors are radians per sample: 0.0576 at 48000 Hz is about 440 Hz and 0.71 about
        // 5400 Hz. The right channel gets a single tone near 99 Hz, so the two channels differ.
        stereo[2 * i] = static_cast<float>(0.5 * std::sin(0.0576 * i) + 0.2 * std::sin(0.71 * i));
        stereo[2 * i + 1] = static_cast<float>(0.4 * std::sin(0.013 * i));
    }
    // Fills exactly one window before anything is timed. The count is in sample pairs, not floats.
    analyser.PushStereo(stereo.data(), size);

    AVTXContext* context = nullptr;
    av_tx_fn run = nullptr;
    const float scale = 1.0f;
    av_tx_init(&context, &run, AV_TX_FLOAT_FFT, 0, static_cast<int>(size), &scale, 0);
    // Allocated through FFmpeg because its transforms may require aligned buffers, which plain new
    // does not promise to the same degree.
    auto* in = static_cast<AVComplexFloat*>(av_malloc_array(size, sizeof(AVComplexFloat)));
    auto* out = static_cast<AVComplexFloat*>(av_malloc_array(size, sizeof(AVComplexFloat)));
    // Left goes into the real part and right into the imaginary part, so one complex transform
    // covers both channels.
    for (size_t i = 0; i < size; ++i) in[i] = {stereo[2 * i], stereo[2 * i + 1]};

    // Volatile, so the compiler must store each result and can't drop the timed work as unused.
    volatile float sink = 0;
    const double bare = MedianMicroseconds(15, [&] { run(context, out, in, sizeof(AVComplexFloat)); sink = out[3].re; });
    const double update = MedianMicroseconds(15, [&] { sink = analyser.Levels()[10]; });
    // Worked out once beforehand, so the next timing holds only the building of the text.
    const lvb::AudioLevels levels = analyser.Levels();
    const double text = MedianMicroseconds(15, [&] { sink = static_cast<float>(lvb::AudioLevelsExpression(levels).size()); });
    // Microseconds between two updates. At 30 a second that is 33,333, so 333 us of update and
    // text would print as about 1 %.
    const double budget = 1e6 / lvb::kLevelsPerSecond;

    std::printf("sound levels at %d Hz, %u-sample window:\n", rate, static_cast<unsigned>(size));
    std::printf("  one update          %8.1f us  = %5.1f x the bare %u-point FFT (%.1f us)\n", update, update / bare,
                static_cast<unsigned>(size), bare);
    std::printf("  message text        %8.1f us  (%u bytes)\n", text,
                static_cast<unsigned>(lvb::AudioLevelsExpression(levels).size()));
    std::printf("  share of one core   %8.3f %%  (update + text, %d times a second)\n",
                100.0 * (update + text) / budget, lvb::kLevelsPerSecond);
    av_tx_uninit(&context);
    av_free(in);
    av_free(out);
    return 0;
}
