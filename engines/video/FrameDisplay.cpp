#include "FrameDisplay.h"

#include "base/Bitmap.h"
#include "base/WineShim.h"
#include "base/Handles.h"
#include "base/Window.h"

namespace lv::video {
namespace {
constexpr char kClassName[] = "LumivaneVideoDisplay";

void FillBlackOutside(HDC dc, const RECT& client, const RECT& picture) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT band;
    SetRect(&band, client.left, client.top, client.right, picture.top);
    FillRect(dc, &band, black);
    SetRect(&band, client.left, picture.bottom, client.right, client.bottom);
    FillRect(dc, &band, black);
    SetRect(&band, client.left, picture.top, picture.left, picture.bottom);
    FillRect(dc, &band, black);
    SetRect(&band, picture.right, picture.top, client.right, picture.bottom);
    FillRect(dc, &band, black);
}
}  // namespace

FrameDisplay::~FrameDisplay() {
    if (window_) {
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

bool FrameDisplay::Create(HWND parent, int x, int y, int width, int height) {
    HINSTANCE module = lv::ThisModule();
    lv::RegisterWindowClassOnce(kClassName, Procedure, 0);
    DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS : WS_POPUP | WS_VISIBLE;
    window_ = CreateWindowExA(0, kClassName, "", style, x, y, width, height, parent, nullptr, module, this);
    return window_ != nullptr;
}

LRESULT CALLBACK FrameDisplay::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FrameDisplay*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        if (self) {
            self->OnPaint();
            return 0;
        }
        break;
    case WM_NCHITTEST: return HTTRANSPARENT;  // clicks belong to the wallpaper's owner
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

RECT FrameDisplay::FitRect(int clientWidth, int clientHeight, int videoWidth, int videoHeight) {
    RECT fit{0, 0, clientWidth, clientHeight};
    if (videoWidth <= 0 || videoHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return fit;
    int64_t widthAtFullHeight = static_cast<int64_t>(clientHeight) * videoWidth / videoHeight;
    if (widthAtFullHeight <= clientWidth) {
        int width = static_cast<int>(widthAtFullHeight);
        fit.left = (clientWidth - width) / 2;
        fit.right = fit.left + width;
    } else {
        int height = static_cast<int>(static_cast<int64_t>(clientWidth) * videoHeight / videoWidth);
        fit.top = (clientHeight - height) / 2;
        fit.bottom = fit.top + height;
    }
    return fit;
}

bool FrameDisplay::Present(const FrameFormat& format, const uint8_t* data, size_t size) {
    if (!window_ || format.width <= 0 || format.height <= 0) return false;
    RECT client{};
    GetClientRect(window_, &client);
    std::lock_guard<std::mutex> guard(lock_);
    RECT picture = FitRect(client.right, client.bottom, format.width, format.height);
    int width = picture.right - picture.left;
    int height = picture.bottom - picture.top;
    if (width <= 0 || height <= 0) return false;
    size_t needed = 0;
    if (format.layout == PixelLayout::Bgra32) {
        needed = static_cast<size_t>(format.stride) * format.height;
    } else {
        int chromaStride = format.chromaStride;
        needed = static_cast<size_t>(format.stride) * format.height +
                 2 * static_cast<size_t>(chromaStride) * ((format.height + 1) / 2);
    }
    if (size < needed) return false;

    bool geometryChanged = !EqualRect(&picture, &picture_) || !EqualRect(&client, &drawnClient_);
    picture_ = picture;
    pixels_.resize(static_cast<size_t>(width) * height * 4);
    if (format.layout == PixelLayout::Bgra32) {
        ScaleBgra(data, format.stride, format.width, format.height, format.bottomUp, pixels_.data(), width * 4,
                  width, height);
    } else {
        if (!scaler_.Matches(format.width, format.height, width, height)) {
            scaler_.Configure(format.width, format.height, width, height,
                              format.height >= 720 ? YuvMatrix::Bt709 : YuvMatrix::Bt601);
        }
        int chromaStride = format.chromaStride;
        const uint8_t* first = data + static_cast<size_t>(format.stride) * format.height;
        const uint8_t* second = first + static_cast<size_t>(chromaStride) * ((format.height + 1) / 2);
        PlanarFrame frame;
        frame.y = data;
        frame.yStride = format.stride;
        frame.chromaStride = chromaStride;
        frame.u = format.layout == PixelLayout::I420 ? first : second;
        frame.v = format.layout == PixelLayout::I420 ? second : first;
        frame.width = format.width;
        frame.height = format.height;
        scaler_.Convert(frame, pixels_.data(), width * 4);
    }
    hasFrame_ = true;
    UniqueReleaseDc dc(window_);
    if (!dc) return true;
    PrepareForeignParentDc(window_, dc.get());
    drawnClient_ = client;
    DrawLocked(dc.get(), geometryChanged);
    return true;
}

void FrameDisplay::DrawLocked(HDC dc, bool withBorders) {
    RECT client = drawnClient_;
    if (!hasFrame_) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    if (withBorders) FillBlackOutside(dc, client, picture_);
    int width = picture_.right - picture_.left;
    int height = picture_.bottom - picture_.top;
    BITMAPINFO info = lv::TopDownBitmapInfo(width, height);
    // 1:1 copy; the scaling is already done.
    SetDIBitsToDevice(dc, picture_.left, picture_.top, width, height, 0, 0, 0, height, pixels_.data(), &info,
                      DIB_RGB_COLORS);
}

void FrameDisplay::OnPaint() {
    PaintScope paint(window_);
    PrepareForeignParentDc(window_, paint.dc());
    std::lock_guard<std::mutex> guard(lock_);
    GetClientRect(window_, &drawnClient_);
    if (hasFrame_) {
        RECT fit = FitRect(drawnClient_.right, drawnClient_.bottom, picture_.right - picture_.left,
                           picture_.bottom - picture_.top);
        if (!EqualRect(&fit, &picture_)) hasFrame_ = false;  // resized: wait for the next frame
    }
    DrawLocked(paint.dc(), true);
}

void FrameDisplay::Clear() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        hasFrame_ = false;
        pixels_.clear();
        pixels_.shrink_to_fit();
        SetRectEmpty(&picture_);
    }
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

}  // namespace lv::video
