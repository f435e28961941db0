/*
 * Turns a decoded frame into a BGRA bitmap of the size at which it will be shown. Convert asks
 * PlacePicture which part of the source goes where, has Prepare set up a swscale context for those
 * sizes and colours, moves the plane pointers to the crop and scales into the PictureBits of the
 * output. The context and the bitmap are kept between frames, so a steady stream of equal frames
 * allocates neither again.
 */
#include "PictureConverter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "base/Bitmap.h"
#include "base/Log.h"

namespace lv::video {
namespace {

// Unspecified matrices follow the usual practice: BT.709 for HD, BT.601 below.
int SwsColorspace(AVColorSpace colorspace, int height) {
    switch (colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// The YUVJ formats mean full range by themselves, whatever the range field says; other formats are
// full range only when the frame is tagged so.
bool IsFullRange(const SourcePicture& source) {
    switch (source.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P: return true;
    default: return source.range == AVCOL_RANGE_JPEG;
    }
}

// Width that the display aspect gives a source of this size, in source rows' units.
double DisplayWidth(int width, AVRational sampleAspect) {
    // An unset aspect such as 0/1 counts as square pixels. Otherwise a row of 720 samples at 16:15
    // is shown 768 wide.
    if (sampleAspect.num <= 0 || sampleAspect.den <= 0) return width;
    return static_cast<double>(width) * sampleAspect.num / sampleAspect.den;
}

int AlignDown(int value, int alignment) { return value / alignment * alignment; }

// Crop offset on whole chroma samples; on 32 pixels, which keeps rows aligned for the
// vector code, when that moves the crop by less than 1 % of the frame.
int CropOffset(int offset, int size, int chromaAlign) {
    int aligned = AlignDown(offset, 32);
    // For a 1920 wide source the limit is 19 pixels. Offset 240 goes to 224, a move of 16; offset
    // 250 would move by 26, so with a chroma alignment of 2 it stays at 250.
    return offset - aligned <= size / 100 ? aligned : AlignDown(offset, chromaAlign);
}

}  // namespace

bool PictureBits::Resize(int width, int height) {
    if (bitmap_ && width == width_ && height == height_) return true;
    // The old bitmap and its size are forgotten before the new one is made. After a failure the
    // object is therefore empty, and another call with the same size tries again instead of taking
    // the early return. The pixel memory belongs to the bitmap, so bits_ must go with it.
    bitmap_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
    BITMAPINFO info = lv::TopDownBitmapInfo(width, height);
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_ || !bits) {
        LV_LOG_LAST_ERROR("CreateDIBSection for a picture of %dx%d", width, height);
        bitmap_.reset();
        return false;
    }
    bits_ = static_cast<uint8_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

Placement PlacePicture(int sourceWidth, int sourceHeight, AVRational sampleAspect, int clientWidth, int clientHeight,
                       Scaling scaling, int alignX, int alignY) {
    Placement placement;
    placement.source = {0, 0, sourceWidth, sourceHeight};
    placement.dest = {0, 0, clientWidth, clientHeight};
    // Returns the full rectangles before the divisions below could meet a zero height.
    if (sourceWidth <= 0 || sourceHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return placement;
    double sourceAspect = DisplayWidth(sourceWidth, sampleAspect) / sourceHeight;
    double clientAspect = static_cast<double>(clientWidth) / clientHeight;
    if (scaling == Scaling::Fit) {
        if (sourceAspect > clientAspect) {
            // A 1920x1080 source in a 1280x1024 client gets 720 rows, from 152 to 872. The lower
            // bound of 1 keeps a very flat picture from vanishing.
            int height = std::max(1, static_cast<int>(clientWidth / sourceAspect + 0.5));
            placement.dest.top = (clientHeight - height) / 2;
            placement.dest.bottom = placement.dest.top + height;
        } else {
            int width = std::max(1, static_cast<int>(clientHeight * sourceAspect + 0.5));
            placement.dest.left = (clientWidth - width) / 2;
            placement.dest.right = placement.dest.left + width;
        }
        return placement;
    }
    // Fill: keep the middle of the source that has the client's shape.
    if (sourceAspect > clientAspect) {
        // The same 1920x1080 source filling 1280x1024 keeps 1350 columns. The centred offset 285
        // becomes 284 for a chroma alignment of 2, so columns 284 to 1634 are shown. Offsets are
        // rounded down, which keeps the right edge inside the source.
        int width = std::clamp(static_cast<int>(sourceWidth * clientAspect / sourceAspect + 0.5), 1, sourceWidth);
        int left = CropOffset((sourceWidth - width) / 2, sourceWidth, alignX);
        placement.source.left = left;
        placement.source.right = left + width;
    } else {
        // A 1440x1080 source filling 1920x1080 keeps 810 rows; the offset 135 becomes 134 when
        // alignY is 2.
        int height = std::clamp(static_cast<int>(sourceHeight * sourceAspect / clientAspect + 0.5), 1, sourceHeight);
        int top = AlignDown((sourceHeight - height) / 2, alignY);
        placement.source.top = top;
        placement.source.bottom = top + height;
    }
    return placement;
}

SourcePicture SourceOf(const AVFrame* frame) {
    SourcePicture source;
    source.format = static_cast<AVPixelFormat>(frame->format);
    source.width = frame->width;
    source.height = frame->height;
    source.colorspace = frame->colorspace;
    source.range = frame->color_range;
    source.sampleAspect = frame->sample_aspect_ratio;
    for (int i = 0; i < 4; ++i) {
        source.planes[i] = frame->data[i];
        source.strides[i] = frame->linesize[i];
    }
    return source;
}

PictureConverter::~PictureConverter() { sws_freeContext(context_); }

bool PictureConverter::Prepare(const SourcePicture& source, const Placement& placement) {
    int width = placement.source.right - placement.source.left;
    int height = placement.source.bottom - placement.source.top;
    int destWidth = placement.dest.right - placement.dest.left;
    int destHeight = placement.dest.bottom - placement.dest.top;
    SwsContext* context = sws_getCachedContext(context_, width, height, source.format, destWidth, destHeight,
                                               AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) {
        LV_LOG_ERROR("no conversion from %s %dx%d to BGRA %dx%d", av_get_pix_fmt_name(source.format), width, height,
                     destWidth, destHeight);
        return false;
    }
    context_ = context;
    // A new context may reuse the old one's address: compare what it was made from.
    Setup setup{width, height, source.format, destWidth, destHeight, SwsColorspace(source.colorspace, source.height),
                IsFullRange(source) ? 1 : 0};
    // The fields of Setup are all four bytes wide, so there is no padding to upset the byte
    // comparison. The colour details are set again only when something differs.
    if (std::memcmp(&setup, &setup_, sizeof setup) != 0) {
        setup_ = setup;
        int colorspace = setup.colorspace, fullRange = setup.fullRange;
        // The output is full range; brightness 0 and the two factors of 1 << 16, which is 1.0 in
        // 16.16 fixed point, leave the picture as it is.
        sws_setColorspaceDetails(context_, sws_getCoefficients(colorspace), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    return true;
}

bool PictureConverter::Convert(const SourcePicture& source, SIZE client, Scaling scaling, Picture* out) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source.format);
    if (!descriptor || source.width <= 0 || source.height <= 0 || client.cx <= 0 || client.cy <= 0) return false;
    int alignX = 1 << descriptor->log2_chroma_w;
    int alignY = 1 << descriptor->log2_chroma_h;
    Placement placement = PlacePicture(source.width, source.height, source.sampleAspect, client.cx, client.cy,
                                       scaling, alignX, alignY);
    if (!Prepare(source, placement)) return false;

    const uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int plane = 0; plane < 4 && source.planes[plane]; ++plane) {
        // Chroma planes of a subsampled format are smaller, so the crop offset shrinks with them.
        // Planes 0 and 3 have full size, and so have the planes of planar RGB.
        bool chroma = (plane == 1 || plane == 2) && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB);
        int x = chroma ? placement.source.left >> descriptor->log2_chroma_w : placement.source.left;
        int y = chroma ? placement.source.top >> descriptor->log2_chroma_h : placement.source.top;
        int bytesPerPixel = 0;
        for (int c = 0; c < descriptor->nb_components; ++c)
            if (descriptor->comp[c].plane == plane) bytesPerPixel = descriptor->comp[c].step;
        // For NV12 cropped at column 284, plane 1 starts at sample 142 with a step of 2, which is
        // byte 284. The row offset is signed, so a negative stride walks back through a bottom-up
        // picture.
        planes[plane] = source.planes[plane] + static_cast<ptrdiff_t>(y) * source.strides[plane] + x * bytesPerPixel;
        strides[plane] = source.strides[plane];
    }

    out->width = placement.dest.right - placement.dest.left;
    out->height = placement.dest.bottom - placement.dest.top;
    out->placement = placement.dest;
    out->client = client;
    if (!out->pixels.Resize(out->width, out->height)) return false;
    // Taken after Resize, which may have replaced the bitmap and its memory.
    uint8_t* dest[4] = {out->pixels.data()};
    int destStrides[4] = {out->width * 4};
    int rows = placement.source.bottom - placement.source.top;
    // The planes already point at the crop and the context was made for its size, so the slice
    // starts at row 0. Fewer rows written than the picture has counts as failure.
    return sws_scale(context_, planes, strides, 0, rows, dest, destStrides) == out->height;
}

}  // namespace lv::video
