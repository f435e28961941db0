#include "toolkit/ImageList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "picture/Decode.h"
#include "toolkit/Control.h"

namespace lv::toolkit {
namespace {

using picture::Dib;

struct StoredPicture {
    Dib dib;  // empty for bytes that were not an image
};

struct PictureRegistry {
    std::unordered_map<int, std::unique_ptr<StoredPicture>> pictures;
    int next = 1;
};

// Never destroyed: image lists held by static objects may be cleared after the
// statics of this file are gone.
PictureRegistry& Registry() {
    static auto* registry = new PictureRegistry;
    return *registry;
}

const StoredPicture* Find(int picture) {
    auto& r = Registry();
    auto found = r.pictures.find(picture);
    return found == r.pictures.end() ? nullptr : found->second.get();
}

}  // namespace

SIZE PictureSize(int picture) {
    const StoredPicture* p = Find(picture);
    if (!p || !p->dib) return SIZE{0, 0};
    return SIZE{p->dib.width, p->dib.height};
}

bool PictureExists(int picture) { return Find(picture) != nullptr; }

namespace {

bool DrawDib(HDC dc, const Dib& dib, const RECT& box, PictureFit fit, BYTE opacity) {
    int bw = box.right - box.left, bh = box.bottom - box.top;
    if (bw <= 0 || bh <= 0) return false;
    RECT source{0, 0, dib.width, dib.height};
    RECT dest = box;
    double sx = static_cast<double>(bw) / dib.width, sy = static_cast<double>(bh) / dib.height;
    if (fit == PictureFit::Contain) {
        double s = std::min(sx, sy);
        int w = std::max(1, static_cast<int>(std::lround(dib.width * s)));
        int h = std::max(1, static_cast<int>(std::lround(dib.height * s)));
        dest.left = box.left + (bw - w) / 2;
        dest.top = box.top + (bh - h) / 2;
        dest.right = dest.left + w;
        dest.bottom = dest.top + h;
    } else if (fit == PictureFit::Cover) {
        double s = std::max(sx, sy);
        int w = std::min(dib.width, static_cast<int>(std::lround(bw / s)));
        int h = std::min(dib.height, static_cast<int>(std::lround(bh / s)));
        source.left = (dib.width - w) / 2;
        source.top = (dib.height - h) / 2;
        source.right = source.left + std::max(1, w);
        source.bottom = source.top + std::max(1, h);
    }
    picture::BlendDib(dc, dib, dest, source, opacity);
    return true;
}

}  // namespace

bool DrawPicture(HDC dc, int picture, const RECT& box, PictureFit fit, BYTE opacity) {
    const StoredPicture* p = Find(picture);
    return p && p->dib && DrawDib(dc, p->dib, box, fit, opacity);
}

bool DrawPictureInColour(HDC dc, int picture, const RECT& box, PictureFit fit, COLORREF colour) {
    const StoredPicture* p = Find(picture);
    if (!p || !p->dib) return false;
    const Dib& dib = p->dib;
    Dib shape;
    if (!shape.Create(dib.width, dib.height)) return false;
    const size_t count = static_cast<size_t>(dib.width) * dib.height;
    const auto* from = static_cast<const DWORD*>(dib.bits);
    auto* to = static_cast<DWORD*>(shape.bits);
    for (size_t i = 0; i < count; ++i) {
        // Premultiplied: each channel scaled by the picture's own alpha (an opaque one is all shape).
        const unsigned a = dib.packed ? 255 : from[i] >> 24;
        to[i] = a << 24 | (GetRValue(colour) * a / 255) << 16 | (GetGValue(colour) * a / 255) << 8 |
                GetBValue(colour) * a / 255;
    }
    return DrawDib(dc, shape, box, fit, 255);
}

ImageList::~ImageList() { Clear(); }

void ImageList::Clear() {
    auto& r = Registry();
    for (int picture : pictures_) r.pictures.erase(picture);
    pictures_.clear();
}

SIZE ImageList::DevicePictureSizeLimit() const {
    // At the system's scale: the scale most windows are at.
    const Scale scale = Scale::Of(nullptr);
    return SIZE{scale.Px(limitWidth_), scale.Px(limitHeight_)};
}

int ImageList::Add(std::string_view imageFileBytes) {
    const int index = AddPending();
    SetPicture(index, picture::DecodeCovering(imageFileBytes, DevicePictureSizeLimit(), cropToBox_));
    return index;
}

int ImageList::AddPending() {
    auto& r = Registry();
    int number = r.next++;
    r.pictures.emplace(number, std::make_unique<StoredPicture>());
    pictures_.push_back(number);
    return static_cast<int>(pictures_.size()) - 1;
}

void ImageList::SetPicture(int index, Dib dib) {
    auto& r = Registry();
    auto found = r.pictures.find(PictureAt(index));
    if (found == r.pictures.end()) return;
    dib.PackOpaque();
    found->second->dib = std::move(dib);
}

int ImageList::PictureAt(int index) const {
    if (index < 0 || index >= Count()) return 0;
    return pictures_[static_cast<size_t>(index)];
}

void ImageList::SetPictureSizeLimit(int width, int height, bool cropToBox) {
    limitWidth_ = std::max(1, width);
    limitHeight_ = std::max(1, height);
    cropToBox_ = cropToBox;
}

}  // namespace lv::toolkit
