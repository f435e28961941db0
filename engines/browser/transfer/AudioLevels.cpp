/*
 * Turns the latest stretch of stereo samples into 64 band levels per channel. Samples go into two
 * rings; Levels() windows them oldest first, runs one FFT for both channels and lets MapBands
 * reduce each channel's bin amplitudes to bands. Bands too narrow for the bin spacing also get a
 * reading at their centre from NarrowBandCentres, taken from the same windowed samples. Rings,
 * scratch buffers and filter states are members without a lock, so calls on one analyser must not
 * overlap.
 */
#include "AudioLevels.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include "base/Log.h"

namespace lvb {

double BandEdgeHz(int band) {
    return kLowestBandHz * std::pow(kHighestBandHz / kLowestBandHz, static_cast<double>(band) / kBandsPerChannel);
}

int BandOfFrequency(double hz) {
    // The negated comparison also sends NaN to -1, before it could reach the logarithm and the
    // cast to int.
    if (!(hz >= kLowestBandHz) || hz >= kHighestBandHz) return -1;
    int band = static_cast<int>(std::floor(kBandsPerChannel * std::log(hz / kLowestBandHz) /
                                           std::log(kHighestBandHz / kLowestBandHz)));
    // Rounding at an edge: the edges themselves decide.
    if (band > 0 && hz < BandEdgeHz(band)) --band;
    if (band < kBandsPerChannel - 1 && hz >= BandEdgeHz(band + 1)) ++band;
    return std::clamp(band, 0, kBandsPerChannel - 1);
}

namespace {

// The bins of a band: [first, end).
void BinsOfBand(int band, double binHz, size_t& first, size_t& end) {
    // Both edges round up, so one band's end is the next one's first and no bin is counted twice.
    // With bins 11.72 Hz apart, band 0 gives [2, 2): it holds no bin at all.
    first = static_cast<size_t>(std::ceil(BandEdgeHz(band) / binHz));
    end = static_cast<size_t>(std::ceil(BandEdgeHz(band + 1) / binHz));  // bins below the top edge
}

// The geometric mean, which is the middle on the logarithmic scale.
double CentreHz(int band) { return std::sqrt(BandEdgeHz(band) * BandEdgeHz(band + 1)); }

}  // namespace

// The constructor and MapBands ask this with the same binHz, so a centre is computed for exactly
// the bands where MapBands reads one.
bool IsNarrowBand(int band, double binHz) {
    size_t first, end;
    BinsOfBand(band, binHz, first, end);
    return first + 2 > end;
}

void MapBands(const float* amplitudes, size_t bins, double binHz, float* bands, const float* centres) {
    for (int b = 0; b < kBandsPerChannel; ++b) {
        bands[b] = 0;
        if (bins < 2 || !(binHz > 0)) continue;
        size_t first, end;
        BinsOfBand(b, binHz, first, end);
        // At low sample rates the top bands lie beyond the last bin; first may then pass end, and
        // the level stays 0.
        end = std::min(end, bins);
        float level = first < end ? *std::max_element(amplitudes + first, amplitudes + end) : 0.0f;
        if (IsNarrowBand(b, binHz)) {
            const double at = CentreHz(b) / binHz;
            const size_t below = static_cast<size_t>(at);
            if (centres) {
                level = std::max(level, centres[b]);
            } else if (below + 1 < bins) {
                // Band 0's centre, 21.07 Hz, lies at 1.80 bins of 11.72 Hz: a fifth of bin 1 plus
                // four fifths of bin 2.
                const double part = at - below;
                level = std::max(level, static_cast<float>(amplitudes[below] * (1 - part) + amplitudes[below + 1] * part));
            }
        }
        bands[b] = std::clamp(level, 0.0f, 1.0f);
    }
}

struct SpectrumAnalyser::Transform {
    AVTXContext* context = nullptr;
    av_tx_fn run = nullptr;
    AVComplexFloat* input = nullptr;
    AVComplexFloat* output = nullptr;
    // Also runs for a half-built transform when the constructor returns early; both libav calls
    // accept null.
    ~Transform() {
        av_tx_uninit(&context);
        av_free(input);
        av_free(output);
    }
};

namespace {

// About 85 ms of sound: fine enough for the low bands, short enough to follow a beat.
size_t WindowSizeFor(int sampleRate) {
    // A power of two from 1024 to 16384: 48000 Hz asks for at least 4000 samples and gets 4096.
    size_t size = 1024;
    while (size < static_cast<size_t>(sampleRate) / 12 && size < 16384) size *= 2;
    return size;
}

}  // namespace

SpectrumAnalyser::SpectrumAnalyser(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000), size_(WindowSizeFor(sampleRate_)) {
    left_.assign(size_, 0.0f);
    right_.assign(size_, 0.0f);
    window_.resize(size_);
    const double pi = std::acos(-1.0);
    // Dividing by size_, not size_ - 1, makes the window sum to size_ / 2, which the scale in
    // Levels() relies on.
    for (size_t n = 0; n < size_; ++n) window_[n] = static_cast<float>(0.5 - 0.5 * std::cos(2 * pi * n / size_));
    amplitudes_.resize(size_ / 2 + 1);
    windowed_.resize(2 * size_);
    const double binHz = static_cast<double>(sampleRate_) / size_;
    for (int b = 0; b < kBandsPerChannel; ++b) {
        if (!IsNarrowBand(b, binHz)) continue;
        narrowBands_.push_back(b);
        coefficients_.push_back(2 * std::cos(2 * pi * CentreHz(b) / sampleRate_));
    }
    state1_.resize(narrowBands_.size());
    state2_.resize(narrowBands_.size());

    auto transform = std::make_unique<Transform>();
    const float scale = 1.0f;
    int error = av_tx_init(&transform->context, &transform->run, AV_TX_FLOAT_FFT, 0, static_cast<int>(size_), &scale, 0);
    // libavutil's allocator gives the alignment the transform expects of its buffers, as no
    // unaligned flag is passed.
    transform->input = static_cast<AVComplexFloat*>(av_malloc_array(size_, sizeof(AVComplexFloat)));
    transform->output = static_cast<AVComplexFloat*>(av_malloc_array(size_, sizeof(AVComplexFloat)));
    if (error < 0 || !transform->input || !transform->output) {
        LV_LOG_ERROR("av_tx_init of a %u-point transform failed (%d)", static_cast<unsigned>(size_), error);
        return;
    }
    transform_ = std::move(transform);
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::PushStereo(const float* frames, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        left_[next_] = frames[2 * i];
        right_[next_] = frames[2 * i + 1];
        next_ = (next_ + 1) % size_;
    }
}

void SpectrumAnalyser::PushSilence(size_t count) {
    // More zeros than the ring holds would only overwrite zeros, so a long silence costs one pass
    // at most.
    count = std::min(count, size_);
    for (size_t i = 0; i < count; ++i) {
        left_[next_] = right_[next_] = 0;
        next_ = (next_ + 1) % size_;
    }
}

AudioLevels SpectrumAnalyser::Levels() {
    AudioLevels levels{};
    if (!transform_) return levels;
    // Both channels in one complex transform: left as the real part, right as the
    // imaginary part, separated again by the transform's symmetry.
    AVComplexFloat* in = transform_->input;
    for (size_t n = 0; n < size_; ++n) {
        // next_ is the oldest sample, so the window runs in time order across the ring's wrap.
        const size_t at = (next_ + n) % size_;
        in[n].re = windowed_[2 * n] = left_[at] * window_[n];
        in[n].im = windowed_[2 * n + 1] = right_[at] * window_[n];
    }
    transform_->run(transform_->context, transform_->output, in, sizeof(AVComplexFloat));
    const AVComplexFloat* z = transform_->output;
    // A sine of amplitude A peaks at A * sum(window) / 2 on its bin.
    const float scale = 2.0f / (size_ / 2.0f) / 2.0f;
    const double binHz = static_cast<double>(sampleRate_) / size_;
    for (int channel = 0; channel < 2; ++channel) {
        for (size_t k = 0; k < amplitudes_.size(); ++k) {
            // Bin k pairs with bin size_ - k; the modulo pairs bin 0 with itself.
            const AVComplexFloat a = z[k], c = z[(size_ - k) % size_];
            const float re = channel == 0 ? a.re + c.re : a.re - c.re;
            const float im = channel == 0 ? a.im - c.im : a.im + c.im;
            // The sum or difference is twice the channel's own spectrum. With 4096 points a
            // full-scale sine gives 2048, and the scale of 1/2048 makes that 1.
            amplitudes_[k] = std::sqrt(re * re + im * im) * scale;
        }
        // The low bands are narrower than a bin: there the spectrum is read at the
        // band's own centre.
        NarrowBandCentres(channel);
        // Goertzel's magnitude lacks that doubling, hence the extra factor of 2.
        for (int b : narrowBands_) centres_[b] *= scale * 2;
        MapBands(amplitudes_.data(), amplitudes_.size(), binHz, levels.data() + channel * kBandsPerChannel, centres_);
    }
    return levels;
}

// Goertzel's recurrence for every narrow band at once (the bands are independent, so
// one pass over the samples keeps the processor busy): the magnitude of the windowed
// samples' transform at each band's centre, in the transform's units.
void SpectrumAnalyser::NarrowBandCentres(int channel) {
    const size_t count = narrowBands_.size();
    // The states still hold the previous channel's run.
    std::fill(state1_.begin(), state1_.end(), 0.0);
    std::fill(state2_.begin(), state2_.end(), 0.0);
    double* s1 = state1_.data();
    double* s2 = state2_.data();
    const double* c = coefficients_.data();
    // Starting at 0 or 1 and stepping by two picks one channel out of the interleaved samples.
    const float* x = windowed_.data() + channel;
    for (size_t n = 0; n < size_; ++n) {
        const double sample = x[2 * n];
        for (size_t k = 0; k < count; ++k) {
            const double s0 = sample + c[k] * s1[k] - s2[k];
            s2[k] = s1[k];
            s1[k] = s0;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        // c is already twice the cosine, so the last term needs no factor of its own. Rounding can
        // leave a tiny negative power, which the max keeps from the square root.
        const double power = s1[k] * s1[k] + s2[k] * s2[k] - c[k] * s1[k] * s2[k];
        centres_[narrowBands_[k]] = static_cast<float>(std::sqrt(std::max(0.0, power)));
    }
}

}  // namespace lvb
