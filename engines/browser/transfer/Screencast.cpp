#include "Screencast.h"

#include <algorithm>
#include <memory>

#include "Base64.h"
#include "Engine.h"
#include "base/Bitmap.h"
#include "base/WineShim.h"

#include <turbojpeg.h>

namespace lvb {

Screencast::Screencast(HWND window, int width, int height, Page page)
    : window_(window), width_(width), height_(height), page_(std::move(page)) {
    decoder_ = std::thread([this] { DecodeLoop(); });
}

Screencast::~Screencast() { Shutdown(); }

void Screencast::Shutdown() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    frameArrived_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

void Screencast::Start() {
    if (running_.exchange(true)) return;
    {
        // Frames of an earlier screencast need no acknowledgement.
        std::lock_guard<std::mutex> guard(lock_);
        unacknowledged_.clear();
        awaitingPacedFrame_ = false;
        acknowledgeAtOnce_ = false;
        roundTripMs_ = 0;
        mayHaveLostFrame_ = false;
    }
    page_.send("Page.startScreencast", {{"format", "jpeg"},
                                        {"quality", 75},
                                        {"maxWidth", width_},
                                        {"maxHeight", height_},
                                        {"everyNthFrame", 1}});
}

void Screencast::Stop() {
    if (running_.exchange(false)) page_.send("Page.stopScreencast", Json::object());
}

void Screencast::Forget() { running_ = false; }

// A new screencast starts with nothing in flight and sends the page as it is.
void Screencast::Refresh() {
    if (!running_.exchange(false)) return;  // stopped meanwhile: hidden or paused
    page_.send("Page.stopScreencast", Json::object());
    page_.startIfShown();
}

// At most FrameRate() frames a second are drawn. Each turn the oldest waiting frame is
// acknowledged one round trip ahead, so the browser captures and encodes about one
// frame a turn and it arrives in time; a frame that comes early replaces the one
// waiting, so none is decoded only to be dropped. Begin-frame control of
// chromium-headless-shell costs the browser as much a frame and does not reach 30 frames
// a second at 1080p (bench/web/pacing_methods.py).
void Screencast::OnFrame(const Json& params) {
    ++received_;
    const int frame = IntegerOf(At(params, {"sessionId"}));
    bool atOnce = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (awaitingPacedFrame_) {
            awaitingPacedFrame_ = false;
            const double sample =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pacedAcknowledgedAt_).count();
            roundTripMs_ = roundTripMs_ == 0 ? sample : 0.8 * roundTripMs_ + 0.2 * sample;
            // Slower than a turn even when asked in time: let the browser run at its own rate.
            if (roundTripMs_ > 1000.0 / FrameRate()) acknowledgeAtOnce_ = true;
        }
        atOnce = acknowledgeAtOnce_;
        if (!atOnce) {
            if (!unacknowledged_.empty()) mayHaveLostFrame_ = true;
            unacknowledged_.push_back(frame);
        }
        pendingFrame_ = TextOf(At(params, {"data"}));
        hasPending_ = true;
    }
    if (atOnce) Acknowledge(frame);
    frameArrived_.notify_one();
}

void Screencast::Acknowledge(int frame) { page_.send("Page.screencastFrameAck", {{"sessionId", frame}}); }

bool Screencast::TakeFrame(std::unique_lock<std::mutex>& guard, std::string& data) {
    using namespace std::chrono;
    const auto interval = microseconds(1000000 / FrameRate());
    const auto due = lastTaken_ + interval;
    const auto lead = std::min(duration_cast<microseconds>(duration<double, std::milli>(roundTripMs_)), interval);
    frameArrived_.wait_until(guard, due - lead, [&] { return stopping_; });
    if (stopping_) return false;
    if (!unacknowledged_.empty()) {
        const int frame = unacknowledged_.front();
        unacknowledged_.pop_front();
        pacedAcknowledgedAt_ = steady_clock::now();
        awaitingPacedFrame_ = true;
        guard.unlock();
        Acknowledge(frame);
        guard.lock();
    }
    frameArrived_.wait_until(guard, due, [&] { return stopping_; });
    // A page that stops changing sends nothing more: when the browser may have thrown its
    // last frame away, one fresh frame is asked for after two quiet turns.
    while (!frameArrived_.wait_until(guard, due + 2 * interval, [&] { return hasPending_ || stopping_; }) &&
           mayHaveLostFrame_) {
        mayHaveLostFrame_ = false;
        guard.unlock();
        Refresh();
        guard.lock();
    }
    frameArrived_.wait(guard, [&] { return hasPending_ || stopping_; });
    if (stopping_) return false;
    // Keep the cadence, but after a pause or a slow frame start afresh rather than catch up.
    const auto now = steady_clock::now();
    lastTaken_ = now - due < interval ? due : now;
    data.swap(pendingFrame_);
    hasPending_ = false;
    return true;
}

namespace {
struct DecompressorCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
}  // namespace

void Screencast::DecodeLoop() {
    std::unique_ptr<void, DecompressorCloser> decompressor(tjInitDecompress());
    std::vector<uint32_t> decoded;
    for (;;) {
        std::string data;
        {
            std::unique_lock<std::mutex> guard(lock_);
            if (!TakeFrame(guard, data)) return;
        }
        if (blank_ || !decompressor) continue;
        const std::string jpeg = Base64Decode(data);
        const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
        const auto size = static_cast<unsigned long>(jpeg.size());
        int w = 0, h = 0, subsampling = 0, colourspace = 0;
        if (tjDecompressHeader3(decompressor.get(), bytes, size, &w, &h, &subsampling, &colourspace) != 0 || w <= 0 ||
            h <= 0 || w > 2 * width_ || h > 2 * height_) {
            continue;
        }
        decoded.resize(static_cast<size_t>(w) * h);
        // Straight into the display's layout: B, G, R and an unused byte.
        if (tjDecompress2(decompressor.get(), bytes, size, reinterpret_cast<unsigned char*>(decoded.data()), w, w * 4, h,
                          TJPF_BGRX, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0) {
            continue;
        }
        if (blank_) continue;
        {
            std::lock_guard<std::mutex> guard(pixelLock_);
            pixels_.swap(decoded);
            pixelWidth_ = w;
            pixelHeight_ = h;
        }
        Draw();
        ++shown_;
    }
}

void Screencast::ShowBlack() {
    blank_ = true;
    {
        std::lock_guard<std::mutex> guard(pixelLock_);
        pixels_.clear();
    }
    Draw();
}

void Screencast::ShowFrames() { blank_ = false; }

void Screencast::Paint(HDC dc) {
    lv::PrepareForeignParentDc(window_, dc);
    RECT client{};
    GetClientRect(window_, &client);
    std::lock_guard<std::mutex> guard(pixelLock_);
    if (pixels_.empty() || blank_) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    BITMAPINFO info = lv::TopDownBitmapInfo(pixelWidth_, pixelHeight_);
    if (pixelWidth_ == client.right && pixelHeight_ == client.bottom) {
        SetDIBitsToDevice(dc, 0, 0, pixelWidth_, pixelHeight_, 0, 0, 0, pixelHeight_, pixels_.data(), &info,
                          DIB_RGB_COLORS);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, pixelWidth_, pixelHeight_, pixels_.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
}

void Screencast::Draw() {
    HDC dc = GetDC(window_);
    if (!dc) return;
    Paint(dc);
    ReleaseDC(window_, dc);
    lv::RepaintTransparentWindowsAbove(window_);
}

}  // namespace lvb
