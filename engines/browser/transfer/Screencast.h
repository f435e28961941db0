#pragma once
// One browser's screencast: the page's frames as the browser sends them (base64 JPEG),
// paced to at most FrameRate() a second, decoded with libjpeg-turbo straight into the
// display's layout and painted into the browser window. Frames that come early are
// dropped before decoding. It owns one thread, the decoder, which paces, decodes and
// draws; everything else may be called from any thread.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Json.h"

namespace lvb {

class Screencast {
public:
    // What the screencast needs of its page.
    struct Page {
        // Sends a command to the page's session; dropped while it has none.
        std::function<void(const std::string& method, Json params)> send;
        // Starts the screencast again, if the page may show now: after Refresh stopped it.
        std::function<void()> startIfShown;
    };

    // Frames of at most width x height (the window's pixels) are asked for.
    Screencast(HWND window, int width, int height, Page page);
    ~Screencast();  // Shutdown()
    Screencast(const Screencast&) = delete;
    Screencast& operator=(const Screencast&) = delete;

    // Asks the browser for frames unless it sends them already.
    void Start();
    // Asks the browser for no more frames (the page is hidden or stands aside); the last
    // picture stays in the window.
    void Stop();
    // The page's target is gone, and its screencast with it: the next Start starts one.
    void Forget();
    // A Page.screencastFrame event, on the reader thread.
    void OnFrame(const Json& params);

    // The window stays black (a blank page, or one given up) until ShowFrames.
    void ShowBlack();
    void ShowFrames();
    // The last frame drawn, scaled to the window's client area, or black.
    void Paint(HDC dc);

    // Frames received from the browser and frames drawn, since the screencast was made.
    void Statistics(int& received, int& shown) const {
        received = received_;
        shown = shown_;
    }

    // Stops and joins the decoder. Idempotent; not on the decoder.
    void Shutdown();

private:
    void DecodeLoop();
    // With lock_ held: acknowledges ahead, then waits for the frame's turn and a frame;
    // false when shutting down.
    bool TakeFrame(std::unique_lock<std::mutex>& guard, std::string& data);
    void Acknowledge(int frame);
    // Restarts a running screencast: the browser then sends the page as it is now.
    void Refresh();
    void Draw();

    const HWND window_;
    const int width_, height_;
    const Page page_;
    std::atomic<bool> running_{false};
    std::atomic<bool> blank_{true};
    std::atomic<int> received_{0}, shown_{0};

    // The pacing state, the frame waiting to be decoded, and the decoder's wake-up.
    std::mutex lock_;
    std::condition_variable frameArrived_;
    std::string pendingFrame_;  // base64 JPEG, newest only
    bool hasPending_ = false;
    bool stopping_ = false;
    // Frames the browser sent and we have not acknowledged, oldest first. The browser
    // sends no more while frames wait for acknowledgement, so acknowledging one frame
    // per frame drawn, one round trip ahead of its turn, paces it.
    std::deque<int> unacknowledged_;
    std::chrono::steady_clock::time_point lastTaken_{};
    std::chrono::steady_clock::time_point pacedAcknowledgedAt_{};
    bool awaitingPacedFrame_ = false;
    double roundTripMs_ = 0;  // acknowledgement to the next frame, smoothed
    // The browser cannot make frames at the cap one at a time: it runs at its own rate
    // and the frames between two turns are dropped before decoding.
    bool acknowledgeAtOnce_ = false;
    // The browser sent a frame while another waited for acknowledgement, so it may have
    // reached its limit of frames in flight and thrown one away, never to send it: the
    // page's last picture may be missing until the screencast is restarted.
    bool mayHaveLostFrame_ = false;

    // The picture drawn: top-down 32-bit pixels of the last frame decoded.
    mutable std::mutex pixelLock_;
    std::vector<uint32_t> pixels_;
    int pixelWidth_ = 0, pixelHeight_ = 0;

    std::thread decoder_;  // last: it starts once the rest exists
};

}  // namespace lvb
