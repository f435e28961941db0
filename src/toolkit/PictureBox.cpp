#include "toolkit/PictureBox.h"

#include <algorithm>
#include <cmath>

#include "picture/MemoryImage.h"
#include "toolkit/Drawing.h"

namespace lv::toolkit {
namespace {
using picture::Dib;
constexpr UINT_PTR kFrameTimer = 1;
}  // namespace

PictureBox::PictureBox() = default;
PictureBox::~PictureBox() = default;

bool PictureBox::Create(HWND parent, std::string_view name, int x, int y, int width, int height) {
    if (!CreateControl(kClassName, parent, name, x, y, width, height)) return false;
    MarkGroundUser(hwnd_);
    return true;
}

void PictureBox::SetPicture(std::string_view bytes) {
    if (hwnd_) KillTimer(hwnd_, kFrameTimer);
    image_.reset();
    rendered_.reset();
    delaysMs_.clear();
    frame_ = frameCount_ = 0;
    auto image = std::make_unique<picture::MemoryImage>();
    if (image->LoadFromBytes(bytes)) {
        image_ = std::move(image);
        frameCount_ = image_->FrameCount();
        delaysMs_ = image_->FrameDelaysMs();
        loopsLeft_ = image_->LoopCount();
        frameDue_ = GetTickCount();
        ShowFrame(1);
    }
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);
    }
}

void PictureBox::ShowFrame(int frame) {
    frame_ = frame;
    image_->SelectFrame(frame - 1);
    RenderFrame();
    ScheduleNext();
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);
    }
    if (onFrameShown) onFrameShown(frame);
}

void PictureBox::RenderFrame() {
    if (!hwnd_ || !image_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    double w = image_->Width(), h = image_->Height();
    if (w <= 0 || h <= 0 || client.right <= 0 || client.bottom <= 0) return;
    double scale = std::min(client.right / w, client.bottom / h);
    int width = std::max(1, static_cast<int>(std::lround(w * scale)));
    int height = std::max(1, static_cast<int>(std::lround(h * scale)));
    if (!rendered_) rendered_ = std::make_unique<Dib>();
    picture::RenderToDib(image_->Handle(), width, height, *rendered_);
}

void PictureBox::ScheduleNext() {
    if (!hwnd_ || frameCount_ <= 1) return;
    if (frame_ == frameCount_ && loopsLeft_ == 1) return;  // the last run ends on its last frame
    // Timed from when the frame was due, so decoding and painting do not slow the play.
    frameDue_ += static_cast<DWORD>(delaysMs_[static_cast<size_t>(frame_ - 1)]);
    DWORD now = GetTickCount();
    if (static_cast<LONG>(frameDue_ - now) < -1000) frameDue_ = now;  // far behind: do not rush to catch up
    LONG wait = static_cast<LONG>(frameDue_ - now);
    SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(std::max<LONG>(USER_TIMER_MINIMUM, wait)), nullptr);
}

void PictureBox::SetOpacity(int opacity) {
    opacity_ = std::clamp(opacity, 0, 255);
    if (!hwnd_) return;
    InvalidateRect(hwnd_, nullptr, FALSE);
    // Fades run in loops that do not pump messages: paint now.
    UpdateWindow(hwnd_);
}

void PictureBox::SetGround(COLORREF ground) {
    ground_ = ground;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT PictureBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        RenderFrame();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_TIMER:
        if (wParam == kFrameTimer) {
            KillTimer(hwnd_, kFrameTimer);
            if (!image_ || frameCount_ <= 1) return 0;
            int next = frame_ + 1;
            if (next > frameCount_) {
                if (loopsLeft_ > 1) --loopsLeft_;
                next = 1;
            }
            ShowFrame(next);
        }
        return 0;
    case WM_DESTROY: KillTimer(hwnd_, kFrameTimer); break;
    }
    return DefaultControlProcedure(message, wParam, lParam);
}

void PictureBox::DrawContent(HDC dc, const RECT& client) {
    FillSolid(dc, client, ground_);
    if (!rendered_ || !*rendered_) return;
    RECT dest{(client.right - rendered_->width) / 2, (client.bottom - rendered_->height) / 2, 0, 0};
    dest.right = dest.left + rendered_->width;
    dest.bottom = dest.top + rendered_->height;
    picture::BlendDib(dc, *rendered_, dest, RECT{0, 0, rendered_->width, rendered_->height}, 255);
}

void PictureBox::OnPaint() {
    BufferedPaint paint(hwnd_);
    HDC dc = paint.dc();
    const RECT& client = paint.client();
    if (opacity_ == 255) {
        DrawContent(dc, client);
        return;
    }
    PaintParentBackground(hwnd_, dc);
    if (opacity_ == 0) return;
    // Ground and picture are composed first, then laid over the parent at the opacity.
    Dib layer;
    if (!layer.Create(client.right, client.bottom)) return;
    UniqueDeleteDc memory(CreateCompatibleDC(dc));
    SelectObjectScope selected(memory.get(), layer.bitmap.get());
    DrawContent(memory.get(), client);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity_), 0};
    AlphaBlend(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, client.right, client.bottom, blend);
}

}  // namespace lv::toolkit
