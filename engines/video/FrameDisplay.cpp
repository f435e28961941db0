/*
 * Shows video pictures in a window and repeats them in mirror windows, which are FrameDisplay
 * objects owned by the first. Present converts a frame into shown_ under lock_, blits it, then
 * passes the frame to the mirrors; a mirror of equal size and scaling blits its owner's bitmap,
 * any other converts for itself. The window procedure records the size and repaints from the same
 * picture under the same lock. mirrorsLock_ may be held while a lock_ is taken, never the other
 * way round.
 */
#include "FrameDisplay.h"

#include <windowsx.h>

#include <exception>
#include <utility>

#include "base/WineShim.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "base/Window.h"

namespace lv::video {
namespace {
constexpr char kClassName[] = "LumivaneVideoDisplay";

// The top and bottom bands span the full width, the side bands only the picture's height, so no
// pixel is filled twice and the picture itself is not touched. A 1920x1080 picture centred in
// 1920x1200 gets two bands 60 high and two empty ones.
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
        // Messages sent while the window is destroyed then find no object and get default
        // handling. The mirrors go afterwards as members, before lock_ and shown_, which they
        // borrow, because they are declared later.
        SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

bool FrameDisplay::Create(HWND parent, int x, int y, int width, int height) {
    HINSTANCE module = lv::ThisModule();
    lv::RegisterWindowClassOnce(kClassName, Procedure, 0);
    DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS : WS_POPUP | WS_VISIBLE;
    window_ = CreateWindowExA(0, kClassName, "", style, x, y, width, height, parent, nullptr, module, this);
    if (!window_) {
        LV_LOG_LAST_ERROR("CreateWindowEx of the video display");
        return false;
    }
    RECT client{};
    GetClientRect(window_, &client);
    // Sets the size here as well, so that ClientSize is right once Create returns.
    OnSize(client.right, client.bottom);
    return true;
}

LRESULT CALLBACK FrameDisplay::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // Stored at the first chance, so that later messages during creation already reach the
        // object. Messages that come before this one find a null self.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FrameDisplay*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    try {  // never across the window procedure
        switch (message) {
        // Claims the background is erased; OnPaint covers the whole client area, and erasing first
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE:
            if (self) self->OnSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            break;
        case WM_PAINT:
            if (self) {
                self->OnPaint();
                return 0;
            }
            break;
        case WM_NCHITTEST: return HTTRANSPARENT;  // clicks belong to the wallpaper's owner
        }
    }
    LV_CATCH_LOG()
    return DefWindowProcA(window, message, wParam, lParam);
}

void FrameDisplay::OnSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

SIZE FrameDisplay::ClientSize() const { return SIZE{clientWidth_.load(), clientHeight_.load()}; }

void FrameDisplay::SetScaling(Scaling scaling) {
    scaling_ = scaling;
    // The repaint still shows the picture in its old scaling; the next frame is the first one made
    // with the new one.
    if (window_) InvalidateRect(window_, nullptr, FALSE);
    std::lock_guard<std::mutex> guard(mirrorsLock_);
    for (auto& mirror : mirrors_) mirror.second->SetScaling(scaling);
}

bool FrameDisplay::Present(const SourcePicture& source) {
    // Own window first: mirrors that share the picture blit what this call has just converted. The
    // result speaks for this window only, and mirrors get the frame even when it is false.
    const bool shown = PresentOwn(source);
    PresentToMirrors(source);
    return shown;
}

bool FrameDisplay::PresentOwn(const SourcePicture& source) {
    if (!window_) return false;
    SIZE client = ClientSize();
    std::lock_guard<std::mutex> guard(lock_);
    // Straight into the bitmap the blit reads: one picture buffer, no copy between. A paint
    // meanwhile waits for the conversion.
    if (!converter_.Convert(source, client, scaling(), &shown_)) {
        hasPicture_ = false;  // the bitmap may hold part of a picture
        return false;
    }
    hasPicture_ = true;
    // Borders are filled only when the picture has moved or changed size, which spares four fills
    // on a normal frame. OnPaint fills them regardless.
    bool placementChanged = !EqualRect(&shown_.placement, &lastPlacement_);
    lastPlacement_ = shown_.placement;
    UniqueReleaseDc dc(window_);
    // Still true without a device context: the picture is kept, and the next WM_PAINT can draw it.
    if (!dc) return true;
    PrepareForeignParentDc(window_, dc.get());
    RECT whole{0, 0, client.cx, client.cy};
    DrawLocked(dc.get(), whole, placementChanged);
    return true;
}

int FrameDisplay::AddMirror(HWND parent, int x, int y, int width, int height) {
    auto mirror = std::make_unique<FrameDisplay>();
    // Set before Create, because messages can reach the mirror while its window is being created.
    // If Create fails, the unique_ptr removes the mirror.
    mirror->source_ = this;
    if (!mirror->Create(parent, x, y, width, height)) return 0;
    mirror->SetScaling(scaling());
    std::lock_guard<std::mutex> guard(mirrorsLock_);
    // Numbers start at 1 and are not reused after a removal, so 0 stays free to mean failure.
    mirrors_.emplace_back(++lastMirrorId_, std::move(mirror));
    return lastMirrorId_;
}

bool FrameDisplay::RemoveMirror(int id) {
    std::unique_ptr<FrameDisplay> gone;
    {
        // Waiting for this lock lets a running PresentToMirrors finish with the mirror. It is only
        // moved out here, so the window is destroyed after the lock is released and frames are not
        // held up by it.
        std::lock_guard<std::mutex> guard(mirrorsLock_);
        for (auto it = mirrors_.begin(); it != mirrors_.end(); ++it) {
            if (it->first != id) continue;
            gone = std::move(it->second);
            mirrors_.erase(it);
            break;
        }
    }
    return gone != nullptr;  // its window goes here, on the creating thread
}

void FrameDisplay::PresentToMirrors(const SourcePicture& source) {
    std::lock_guard<std::mutex> guard(mirrorsLock_);
    for (auto& mirror : mirrors_) {
        if (mirror.second->SharesSourcePicture()) mirror.second->ShowSourcePicture();
        else mirror.second->Present(source);
    }
}

bool FrameDisplay::SharesSourcePicture() const {
    // A display that is not a mirror has no source. The sizes are read without lock_, so users of
    // the answer compare again with shown_.client once they hold it.
    if (!source_) return false;
    const SIZE own = ClientSize(), theirs = source_->ClientSize();
    return own.cx == theirs.cx && own.cy == theirs.cy && scaling() == source_->scaling();
}

void FrameDisplay::ShowSourcePicture() {
    if (!window_) return;
    // The owner's lock, since its bitmap and memory DC are used. lastPlacement_ below is the
    // mirror's own, because each window has its own borders to keep up.
    std::lock_guard<std::mutex> guard(source_->lock_);
    if (!source_->hasPicture_) return;
    const SIZE client = ClientSize();
    if (source_->shown_.client.cx != client.cx || source_->shown_.client.cy != client.cy) return;
    bool placementChanged = !EqualRect(&source_->shown_.placement, &lastPlacement_);
    lastPlacement_ = source_->shown_.placement;
    UniqueReleaseDc dc(window_);
    if (!dc) return;
    PrepareForeignParentDc(window_, dc.get());
    RECT whole{0, 0, client.cx, client.cy};
    source_->DrawLocked(dc.get(), whole, placementChanged);
}

// The caller holds this object's lock_. The dc may belong to a mirror's window, so nothing here
// may rely on window_.
void FrameDisplay::DrawLocked(HDC dc, const RECT& client, bool withBorders) {
    if (!hasPicture_) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    const RECT& place = shown_.placement;
    if (withBorders) FillBlackOutside(dc, client, place);
    if (!memoryDc_) memoryDc_.reset(CreateCompatibleDC(nullptr));
    if (!memoryDc_) {
        LV_LOG_LAST_ERROR("CreateCompatibleDC for the video picture");
        return;
    }
    // 1:1 copy; the scaling is already done.
    lv::SelectObjectScope select(memoryDc_.get(), shown_.pixels.bitmap());
    BitBlt(dc, place.left, place.top, shown_.width, shown_.height, memoryDc_.get(), 0, 0, SRCCOPY);
    // Done before the converter writes into this bitmap again.
    GdiFlush();
}

void FrameDisplay::OnPaint() {
    PaintScope paint(window_);
    PrepareForeignParentDc(window_, paint.dc());
    RECT client{};
    GetClientRect(window_, &client);
    if (SharesSourcePicture()) {
        // This lock ends with the block, before the mirror's own lock_ is taken, so the two are
        // never held together.
        std::lock_guard<std::mutex> guard(source_->lock_);
        const SIZE made = source_->shown_.client;
        if (source_->hasPicture_ && made.cx == client.right && made.cy == client.bottom) {
            source_->DrawLocked(paint.dc(), client, true);
            return;
        }
    }
    std::lock_guard<std::mutex> guard(lock_);
    // Resized since the picture was made: black until the next one.
    if (hasPicture_ && (shown_.client.cx != client.right || shown_.client.cy != client.bottom)) hasPicture_ = false;
    DrawLocked(paint.dc(), client, true);
}

void FrameDisplay::Clear() {
    {
        // Released before mirrorsLock_ is taken below: PresentToMirrors holds mirrorsLock_ while
        // it takes this lock, and nesting them the other way could deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        hasPicture_ = false;
        shown_ = Picture{};
        // An empty placement differs from that of the next visible picture, so its borders are
        // painted again.
        SetRectEmpty(&lastPlacement_);
    }
    if (window_) InvalidateRect(window_, nullptr, FALSE);
    std::lock_guard<std::mutex> guard(mirrorsLock_);
    for (auto& mirror : mirrors_) mirror.second->Clear();
}

}  // namespace lv::video
