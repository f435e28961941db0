#pragma once
// Sound levels for pages that visualise what the system plays: 64 bands a channel,
// logarithmically spaced from 20 Hz to 16 kHz, each 0..1, where a full-scale sine in a
// band reads about 1.
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace lvb {

constexpr int kBandsPerChannel = 64;
constexpr double kLowestBandHz = 20.0;
constexpr double kHighestBandHz = 16000.0;

// 0..63 the left channel, 64..127 the right, each from low to high frequency.
using AudioLevels = std::array<float, 2 * kBandsPerChannel>;

// Band b spans [BandEdgeHz(b), BandEdgeHz(b + 1)); b runs 0..64.
double BandEdgeHz(int band);
// The band holding a frequency, or -1 outside 20 Hz..16 kHz.
int BandOfFrequency(double hz);

// Whether a band holds fewer than two bins of a spectrum with bins binHz apart.
bool IsNarrowBand(int band, double binHz);

// Amplitudes of the spectrum's bins (bin k at k * binHz; a full-scale sine on a bin
// gives 1) into 64 band levels. A band takes the strongest bin inside it; a narrow band
// also takes the amplitude at its centre: centres[band] when given, else read between
// the neighbouring bins.
void MapBands(const float* amplitudes, size_t bins, double binHz, float* bands, const float* centres = nullptr);

// Keeps the latest window of stereo samples and turns it into levels.
class SpectrumAnalyser {
public:
    explicit SpectrumAnalyser(int sampleRate);
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // False when the transform could not be set up: Levels() then gives zeros.
    bool ok() const { return transform_ != nullptr; }
    int sampleRate() const { return sampleRate_; }
    size_t windowSize() const { return size_; }

    // Interleaved left/right frames.
    void PushStereo(const float* frames, size_t count);
    void PushSilence(size_t count);
    AudioLevels Levels();

private:
    struct Transform;
    int sampleRate_;
    size_t size_;
    std::vector<float> left_, right_, window_;  // rings of size_ samples
    size_t next_ = 0;                          // where the next sample goes
    void NarrowBandCentres(int channel);

    std::vector<float> windowed_;  // interleaved, for the narrow bands
    std::vector<int> narrowBands_;
    std::vector<double> coefficients_;     // Goertzel's, one per narrow band
    std::vector<double> state1_, state2_;  // its two states, one per narrow band
    float centres_[kBandsPerChannel] = {};
    std::vector<float> amplitudes_;
    std::unique_ptr<Transform> transform_;
};

}  // namespace lvb
