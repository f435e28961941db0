// Where the engine's own CPU goes per frame: colour conversion with and without
// scaling, and the GDI blit of the converted frame, each timed over many frames.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "FrameConvert.h"

using lv::video::FrameScaler;
using lv::video::PlanarFrame;
using lv::video::YuvMatrix;

namespace {
// Subtracts the counters as integers before converting, so no precision is lost on large counter
// values.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Average milliseconds of one Convert. Setting up the scaler and sizing the buffer happen before
// the clock starts. The last converted frame stays in out for the caller.
double TimeConvert(const PlanarFrame& frame, int destWidth, int destHeight, std::vector<uint8_t>& out, int rounds) {
    FrameScaler scaler;
    scaler.Configure(frame.width, frame.height, destWidth, destHeight, YuvMatrix::Bt709);
    out.resize(static_cast<size_t>(destWidth) * destHeight * 4);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds; ++i) scaler.Convert(frame, out.data(), destWidth * 4);
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end) / rounds;
}
}  // namespace

int main() {
    const int width = 1920, height = 1080, rounds = 120;
    // Planar 4:2:0: 2,073,600 bytes of luma, then two chroma planes of 518,400 each, 3,110,400 in
    // all.
    std::vector<uint8_t> planes(width * height * 3 / 2);
    // A varied pattern instead of a flat colour. The shifted term grows by one every 2048 bytes,
    // so the pattern does not simply repeat every 256.
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    PlanarFrame frame;
    frame.y = planes.data();
    frame.u = frame.y + width * height;
    frame.v = frame.u + width * height / 4;
    frame.yStride = width;
    frame.chromaStride = width / 2;
    frame.width = width;
    frame.height = height;
    std::vector<uint8_t> pixels;
    double scaled = TimeConvert(frame, 1280, 720, pixels, rounds);
    // A quarter of the rounds, 30, as these frames are larger. TimeConvert divides by the rounds
    // it was given, so the results stay comparable.
    double enlarged = TimeConvert(frame, 2560, 1440, pixels, rounds / 4);
    // Has to be the last of the three: all share the pixel buffer, and the blit below reads it as
    // a 1920x1080 frame.
    double direct = TimeConvert(frame, width, height, pixels, rounds);

    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
    HDC dc = GetDC(window);
    BITMAPINFO info{};
    // A negative height marks the rows as running from the top down, the order in which the frame
    // is stored.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB};
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds / 2; ++i)
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    // GDI may batch calls, so the queue is emptied before the clock is read; otherwise part of the
    // blits could fall outside the time.
    GdiFlush();
    QueryPerformanceCounter(&end);
    double blit = Milliseconds(start, end) / (rounds / 2);
    ReleaseDC(window, dc);
    DestroyWindow(window);

    std::printf("per 1080p frame: convert 1:1 %.2f ms, convert+scale to 1280x720 %.2f ms, to 2560x1440 %.2f ms, "
                "SetDIBitsToDevice 1920x1080 %.2f ms\n", direct, scaled, enlarged, blit);
    // Milliseconds per frame times 30 frames, as seconds: 5 ms together would print 0.150.
    std::printf("at 30 fps, 1:1 convert + blit: %.3f CPU s per s\n", (direct + blit) * 30 / 1000);
    return 0;
}
