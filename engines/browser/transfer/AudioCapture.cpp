/*
 * Turns the sound of the default output, or a generated tone, into levels that a sink receives at
 * a steady pace. Start creates the stop event and a thread; Run picks the source once, then on
 * each timer tick feeds stereo floats from Loopback or Tone to a SpectrumAnalyser and hands on its
 * levels. With neither source the sink still gets default AudioLevels, so its rhythm does not
 * depend on a device. Stop signals the event and joins the thread. The process-wide atomics carry
 * the test settings in and the statistics out.
 */
#include "AudioCapture.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Log.h"

namespace lvb {

namespace {

std::atomic<int> gSource{static_cast<int>(SoundSource::System)};
std::atomic<int> gToneLeftHz{0}, gToneRightHz{0};
std::atomic<int> gCapturesStarted{0};
std::atomic<int> gRunningSource{-1};

constexpr int kToneSampleRate = 48000;
// The engine keeps what it captured this long for us; we take it every 33 ms.
constexpr REFERENCE_TIME kCaptureBuffer = 2000000;  // 200 ms in 100 ns units

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT and _PCM: the extensible format's sub-types.
const GUID kSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The system has no text for the audio engine's own codes.
const char* AudioErrorName(HRESULT hr) {
    // Each text brings its own leading space, so callers append it with a bare %s and other codes
    // add nothing.
    switch (hr) {
        case AUDCLNT_E_WRONG_ENDPOINT_TYPE: return " [AUDCLNT_E_WRONG_ENDPOINT_TYPE: no loopback on this device]";
        case AUDCLNT_E_UNSUPPORTED_FORMAT: return " [AUDCLNT_E_UNSUPPORTED_FORMAT]";
        case AUDCLNT_E_DEVICE_INVALIDATED: return " [AUDCLNT_E_DEVICE_INVALIDATED]";
        case AUDCLNT_E_SERVICE_NOT_RUNNING: return " [AUDCLNT_E_SERVICE_NOT_RUNNING]";
        default: return "";
    }
}

enum class SampleKind { Unsupported, Float32, Int16, Int24, Int32 };

// An extensible format names its real encoding in SubFormat, which is only there when cbSize
// covers the 22 extra bytes. An unknown sub-type leaves the tag as extensible and so ends as
// Unsupported.
SampleKind KindOf(const WAVEFORMATEXTENSIBLE& format) {
    WORD tag = format.Format.wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE && format.Format.cbSize >= 22) {
        if (IsEqualGUID(format.SubFormat, kSubtypeFloat)) tag = WAVE_FORMAT_IEEE_FLOAT;
        else if (IsEqualGUID(format.SubFormat, kSubtypePcm)) tag = WAVE_FORMAT_PCM;
    }
    const WORD bits = format.Format.wBitsPerSample;
    if (tag == WAVE_FORMAT_IEEE_FLOAT && bits == 32) return SampleKind::Float32;
    if (tag != WAVE_FORMAT_PCM) return SampleKind::Unsupported;
    if (bits == 16) return SampleKind::Int16;
    if (bits == 24) return SampleKind::Int24;
    if (bits == 32) return SampleKind::Int32;
    return SampleKind::Unsupported;
}

// Integer samples are scaled to -1 up to just under 1: for 16 bits, -32768 gives -1.0 and 16384
// gives 0.5. Floats pass unchanged. memcpy is used because a sample in a byte buffer need not be
// aligned for its type.
float SampleAt(const BYTE* p, SampleKind kind) {
    switch (kind) {
        case SampleKind::Float32: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case SampleKind::Int16: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v / 32768.0f;
        }
        case SampleKind::Int24: {
            // The three bytes go into the upper 24 bits so that the sample's sign bit becomes the
            // int32 sign bit. Bytes 00 00 40 give 0x40000000, which is 0.5 after the division by
            // 2^31.
            int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (p[2] << 24));
            return v / 2147483648.0f;
        }
        case SampleKind::Int32: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return v / 2147483648.0f;
        }
        default:
            return 0;
    }
}

// The loopback stream of the default output device.
class Loopback {
public:
    bool Open() {
        lv::ComPtr<IMMDeviceEnumerator> enumerator;
        HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      enumerator.put_void());
        if (FAILED(hr)) return Fail(hr, "CoCreateInstance(MMDeviceEnumerator)");
        lv::ComPtr<IMMDevice> device;
        // Loopback is opened on a render endpoint, not a recording one. The device is chosen here
        // once and kept for the life of this object.
        hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put());
        if (FAILED(hr)) return Fail(hr, "GetDefaultAudioEndpoint");
        hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client_.put_void());
        if (FAILED(hr)) return Fail(hr, "IMMDevice::Activate");
        WAVEFORMATEX* mix = nullptr;
        hr = client_->GetMixFormat(&mix);
        if (FAILED(hr) || !mix) return Fail(hr, "IAudioClient::GetMixFormat");
        // Our own copy, so the system's block is freed at once.
        WAVEFORMATEXTENSIBLE format{};
        // Bounded on both sides: a plain WAVEFORMATEX with cbSize 0 fills only the head and leaves
        // the rest zero, and a longer extension is cut to our struct.
        std::memcpy(&format, mix, std::min<size_t>(sizeof format, sizeof(WAVEFORMATEX) + mix->cbSize));
        CoTaskMemFree(mix);
        kind_ = KindOf(format);
        channels_ = format.Format.nChannels;
        rate_ = static_cast<int>(format.Format.nSamplesPerSec);
        frameBytes_ = format.Format.nBlockAlign;
        // Convert steps by frameBytes_ and reads whole samples, so a frame must hold all its
        // channels: 16-bit stereo needs at least 2 * 2 = 4 bytes.
        if (kind_ == SampleKind::Unsupported || channels_ < 1 || rate_ <= 0 ||
            frameBytes_ < channels_ * (format.Format.wBitsPerSample / 8)) {
            LV_LOG_ERROR("the output's mix format (tag %u, %u bits, %d channels) cannot be read",
                         format.Format.wFormatTag, format.Format.wBitsPerSample, channels_);
            return false;
        }
        hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, kCaptureBuffer, 0,
                                 &format.Format, nullptr);
        if (FAILED(hr)) return Fail(hr, "IAudioClient::Initialize(loopback)");
        hr = client_->GetService(__uuidof(IAudioCaptureClient), capture_.put_void());
        if (FAILED(hr)) return Fail(hr, "IAudioClient::GetService(IAudioCaptureClient) for loopback");
        hr = client_->Start();
        if (FAILED(hr)) return Fail(hr, "IAudioClient::Start(loopback)");
        return true;
    }

    ~Loopback() {
        // capture_ is obtained from client_, so when it is set client_ is valid too.
        if (capture_) client_->Stop();
    }

    int sampleRate() const { return rate_; }

    // Moves what was captured into the analyser; false when the device went away.
    bool Drain(SpectrumAnalyser& analyser, size_t elapsedFrames) {
        size_t taken = 0;
        UINT32 packet = 0;
        HRESULT hr;
        // Empties the queue packet by packet until the next size is 0. hr keeps the failure of
        // either call for the check after the loop.
        while (SUCCEEDED(hr = capture_->GetNextPacketSize(&packet)) && packet > 0) {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
            if (FAILED(hr)) break;
            // With this flag the buffer's contents are to be ignored, but its frames still count
            // as time passed.
            if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
                analyser.PushSilence(frames);
            } else {
                Convert(data, frames);
                analyser.PushStereo(stereo_.data(), frames);
            }
            // The data pointer ends here, so conversion comes first; each packet must be released
            // before the next is fetched.
            capture_->ReleaseBuffer(frames);
            taken += frames;
        }
        if (FAILED(hr)) {
            LV_LOG_HRESULT(hr, "loopback capture ended%s", AudioErrorName(hr));
            return false;
        }
        // Loopback delivers nothing while nothing plays: that is silence.
        if (taken == 0) analyser.PushSilence(elapsedFrames);
        return true;
    }

private:
    bool Fail(HRESULT hr, const char* step) {
        LV_LOG_HRESULT(hr, "no loopback capture of the default output: %s%s", step, AudioErrorName(hr));
        return false;
    }

    // Keeps the first two channels and doubles a mono one. With six 16-bit channels a frame is 12
    // bytes, so frame 2 is read at bytes 24 and 26.
    void Convert(const BYTE* data, UINT32 frames) {
        stereo_.resize(2 * static_cast<size_t>(frames));
        const size_t sampleBytes = kind_ == SampleKind::Int16 ? 2 : kind_ == SampleKind::Int24 ? 3 : 4;
        for (UINT32 i = 0; i < frames; ++i) {
            const BYTE* frame = data + static_cast<size_t>(i) * frameBytes_;
            stereo_[2 * i] = SampleAt(frame, kind_);
            stereo_[2 * i + 1] = channels_ > 1 ? SampleAt(frame + sampleBytes, kind_) : stereo_[2 * i];
        }
    }

    lv::ComPtr<IAudioClient> client_;
    lv::ComPtr<IAudioCaptureClient> capture_;
    SampleKind kind_ = SampleKind::Unsupported;
    int channels_ = 0, rate_ = 0, frameBytes_ = 0;
    std::vector<float> stereo_;
};

// The tests' stand-in for what the system plays.
class Tone {
public:
    Tone(int leftHz, int rightHz) : step_{Step(leftHz), Step(rightHz)} {}
    void Generate(SpectrumAnalyser& analyser, size_t frames) {
        frames_.resize(2 * frames);
        for (size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < 2; ++c) {
                frames_[2 * i + c] = step_[c] > 0 ? static_cast<float>(std::sin(phase_[c])) : 0.0f;
                // The phase carries over between calls, so consecutive blocks join without a jump;
                // wrapping at one turn keeps it small and precise.
                phase_[c] = std::fmod(phase_[c] + step_[c], 2 * kPi);
            }
        }
        analyser.PushStereo(frames_.data(), frames);
    }

private:
    static constexpr double kPi = 3.14159265358979323846;
    // Phase advance per sample: 1000 Hz at 48000 samples a second gives 2 * pi / 48, one cycle in
    // 48 frames. Zero or less gives 0, which Generate turns into silence.
    static double Step(int hz) { return hz > 0 ? 2 * kPi * hz / kToneSampleRate : 0; }
    double step_[2];
    double phase_[2] = {0, 0};
    std::vector<float> frames_;
};

}  // namespace

void SetSoundSourceForTesting(SoundSource source, int leftHz, int rightHz) {
    gToneLeftHz = leftHz;
    gToneRightHz = rightHz;
    // Stored last: Run reads the source before the frequencies, so a capture that sees the new
    // source sees its tones too.
    gSource = static_cast<int>(source);
}

SoundStatistics CurrentSoundStatistics() { return {gCapturesStarted.load(), gRunningSource.load()}; }

// The sink is called on the capture thread, so it must not call Stop or destroy this object: a
// thread cannot join itself.
AudioCapture::AudioCapture(Sink sink) : sink_(std::move(sink)) {}

AudioCapture::~AudioCapture() { Stop(); }

void AudioCapture::Start() {
    std::lock_guard<std::mutex> guard(lock_);
    // A thread whose Run has already returned is still joinable, so Stop must come before another
    // Start.
    if (thread_.joinable()) return;
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_) {
        LV_LOG_LAST_ERROR("CreateEvent for the sound capture");
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

void AudioCapture::Stop() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!thread_.joinable()) return;
    // The event is closed only after the join, because Run waits on its handle. Run never takes
    // lock_, so joining under it cannot block on the lock.
    SetEvent(stop_.get());
    thread_.join();
    stop_.reset();
}

void AudioCapture::Run() {
    // Declared first so that it is destroyed last, after loopback has released its COM interfaces.
    lv::ComApartment com(COINIT_MULTITHREADED);
    const auto source = static_cast<SoundSource>(gSource.load());
    Loopback loopback;
    bool live = source == SoundSource::System && loopback.Open();
    const bool tone = source == SoundSource::Tone;
    Tone generator(gToneLeftHz, gToneRightHz);
    SpectrumAnalyser analyser(live ? loopback.sampleRate() : kToneSampleRate);

    lv::UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    LARGE_INTEGER due;
    due.QuadPart = -1;  // at once, then every period
    if (!timer || !SetWaitableTimer(timer.get(), &due, 1000 / kLevelsPerSecond, nullptr, nullptr, FALSE)) {
        LV_LOG_LAST_ERROR("the sound levels' timer");
        return;
    }
    gRunningSource = static_cast<int>(live ? SoundSource::System : tone ? SoundSource::Tone : SoundSource::NoDevice);
    // Counted only once the timer runs, and also when the source is NoDevice.
    ++gCapturesStarted;

    LARGE_INTEGER frequency, last, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&last);
    const HANDLE waits[2] = {stop_.get(), timer.get()};
    // The stop event comes first because the lowest signalled index is reported: stop wins over a
    // tick that is due at the same time. A failed wait ends the loop as well.
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        QueryPerformanceCounter(&now);
        const double seconds = static_cast<double>(now.QuadPart - last.QuadPart) / frequency.QuadPart;
        last = now;
        // Measured time is used since ticks can come late: 33 ms at 48000 Hz is 1584 frames. After
        // a long stall the count is held to one analyser window.
        const size_t elapsed = std::min(analyser.windowSize(), static_cast<size_t>(seconds * analyser.sampleRate()));
        // A lost device is not reopened by this thread; it goes on sending default levels until
        // Stop.
        if (live && !loopback.Drain(analyser, elapsed)) {
            live = false;
            gRunningSource = static_cast<int>(SoundSource::NoDevice);
        }
        if (tone) generator.Generate(analyser, elapsed);
        sink_(live || tone ? analyser.Levels() : AudioLevels{});
    }
    CancelWaitableTimer(timer.get());
    gRunningSource = -1;
}

}  // namespace lvb
