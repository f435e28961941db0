/*
 * Recognises MP4/MOV, Matroska/WebM, AVI, ASF and MPEG transport streams by their first bytes and
 * finds the codec of a video stream in their headers. ProbeVideoCodec reads the head of the file
 * and passes it to ProbeVideoCodecInBytes, which picks one parser; for most MP4 openings it walks
 * the boxes on disk instead, to reach a movie header stored late. The parsers share one byte
 * string and pass offsets with exclusive ends. An empty result stands for unreadable, cut short,
 * unknown and without video alike.
 */
#include "ContainerProbe.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "base/Handles.h"

namespace lv::video {
namespace {

// The first 1 MiB is read for detection; a movie header is loaded whole up to 64 MiB.
constexpr size_t kHeadBytes = 1 << 20;
constexpr uint64_t kMaxMovieHeader = 64ull << 20;

// Does no bounds check: the caller must know that four bytes exist at this offset. The uint8_t
// casts keep bytes above 0x7F from being sign-extended.
uint32_t Be32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
           (uint32_t(uint8_t(b[at + 3])) << 24);
}

// Trailing spaces and zeros are padding, so four zero bytes give an empty string, which
// AviVideoCodec relies on. Other unprintable bytes become '?' to keep the text fit for display.
std::string FourCcText(const std::string& b, size_t at) {
    std::string text = b.substr(at, 4);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    for (char& c : text)
        if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7e) c = '?';
    return text;
}

// Friendly names for the codecs people ask about; anything else keeps its own tag.
std::string NameOfTag(const std::string& tag) {
    struct Entry { const char* tag; const char* name; };
    static const Entry kNames[] = {
        {"avc1", "H.264"}, {"avc3", "H.264"}, {"H264", "H.264"}, {"h264", "H.264"}, {"X264", "H.264"},
        {"hvc1", "HEVC"}, {"hev1", "HEVC"}, {"HEVC", "HEVC"}, {"H265", "HEVC"}, {"hevc", "HEVC"},
        {"vp08", "VP8"}, {"VP80", "VP8"}, {"vp09", "VP9"}, {"VP90", "VP9"}, {"av01", "AV1"}, {"AV01", "AV1"},
        {"mp4v", "MPEG-4"}, {"XVID", "MPEG-4"}, {"xvid", "MPEG-4"}, {"DIVX", "MPEG-4"}, {"DX50", "MPEG-4"},
        {"FMP4", "MPEG-4"}, {"MJPG", "MJPEG"}, {"jpeg", "MJPEG"}, {"WMV1", "WMV7"}, {"WMV2", "WMV8"},
        {"WMV3", "WMV9"}, {"WVC1", "VC-1"}, {"V_MPEG4/ISO/AVC", "H.264"}, {"V_MPEGH/ISO/HEVC", "HEVC"},
        {"V_VP8", "VP8"}, {"V_VP9", "VP9"}, {"V_AV1", "AV1"}, {"V_MPEG4/ISO/ASP", "MPEG-4"},
        {"V_MPEG2", "MPEG-2"}, {"V_MJPEG", "MJPEG"}, {"V_THEORA", "Theora"},
    };
    // The match is exact and case-sensitive, which is why H264 and h264 both have entries.
    for (const Entry& e : kNames)
        if (tag == e.tag) return e.name;
    return tag;
}

// ---- MP4 / MOV: moov > trak > mdia > (hdlr 'vide', minf > stbl > stsd) ----
struct Box { uint32_t type; size_t payload; size_t end; };

// Reads the box header at an offset; payload and end are offsets into b. The size counts the
// header itself: a box at 100 with size 24 has its payload at 108 and ends at 124. Size 1 means a
// 64-bit size follows the type, and size 0 means the box runs to the end of its parent.
bool NextBox(const std::string& b, size_t at, size_t limit, Box* box) {
    if (at + 8 > limit) return false;
    uint64_t size = Be32(b, at);
    size_t header = 8;
    if (size == 1) {
        if (at + 16 > limit) return false;
        size = (uint64_t(Be32(b, at + 8)) << 32) | Be32(b, at + 12);
        header = 16;
    } else if (size == 0) {
        size = limit - at;
    }
    // A size smaller than the header would keep the callers' loops from moving forward. A box that
    // runs past its parent is refused, not clipped, so a movie header cut short yields nothing.
    if (size < header || at + size > limit) return false;
    *box = Box{Be32(b, at + 4), at + header, static_cast<size_t>(at + size)};
    return true;
}

// Packs four letters in the order Be32 reads them, so "moov" is 0x6D6F6F76. The array length of 5
// counts the terminator.
constexpr uint32_t Tag(const char (&t)[5]) {
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

// Looks at direct children and takes the first match; found is untouched on failure.
bool FindChild(const std::string& b, size_t from, size_t to, uint32_t type, Box* found) {
    Box box;
    for (size_t at = from; NextBox(b, at, to, &box); at = box.end)
        if (box.type == type) { *found = box; return true; }
    return false;
}

std::string VideoTagInMovie(const std::string& b, const Box& moov) {
    Box trak;
    for (size_t at = moov.payload; NextBox(b, at, moov.end, &trak); at = trak.end) {
        if (trak.type != Tag("trak")) continue;
        Box mdia, hdlr, minf, stbl, stsd;
        if (!FindChild(b, trak.payload, trak.end, Tag("mdia"), &mdia)) continue;
        // The handler type sits after 4 bytes of version and flags and 4 more bytes, so 12 payload
        // bytes are needed to read it.
        if (!FindChild(b, mdia.payload, mdia.end, Tag("hdlr"), &hdlr) || hdlr.payload + 12 > hdlr.end) continue;
        if (Be32(b, hdlr.payload + 8) != Tag("vide")) continue;
        if (!FindChild(b, mdia.payload, mdia.end, Tag("minf"), &minf)) continue;
        if (!FindChild(b, minf.payload, minf.end, Tag("stbl"), &stbl)) continue;
        // The payload holds version and flags, an entry count, then the first entry's size at 8
        // and its format tag at 12. Later entries are not looked at.
        if (!FindChild(b, stbl.payload, stbl.end, Tag("stsd"), &stsd) || stsd.payload + 16 > stsd.end) continue;
        return NameOfTag(FourCcText(b, stsd.payload + 12));
    }
    return {};
}

// ---- Matroska / WebM: EBML elements, Segment > Tracks > TrackEntry ----
bool ReadVarint(const std::string& b, size_t& at, uint64_t* value, bool keepMarker) {
    if (at >= b.size()) return false;
    uint8_t first = uint8_t(b[at]);
    // The position of the first set bit gives the length. 0x42 0x86 has it in second place, so two
    // bytes: 0x4286 with the marker kept, as IDs are written, or 0x0286 = 646 as a size. A zero
    // first byte ends at length 9 and is refused.
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1)))) ++length;
    if (length > 8 || at + length > b.size()) return false;
    uint64_t v = keepMarker ? first : (first & (0xFF >> length));
    // A size with all its value bits set, such as the single byte 0xFF, means the length is not
    // known.
    bool allOnes = (first & (0xFF >> length)) == (0xFF >> length);
    for (int i = 1; i < length; ++i) {
        v = (v << 8) | uint8_t(b[at + i]);
        allOnes = allOnes && uint8_t(b[at + i]) == 0xFF;
    }
    // Moves past the number on success alone, so the next read starts right behind it.
    at += length;
    *value = (!keepMarker && allOnes) ? UINT64_MAX : v;  // unknown size
    return true;
}

// Descends through Segment and Tracks to the first video TrackEntry, stepping over other elements
// by their size. The depth limit bounds the recursion on nested input.
std::string MatroskaVideoCodec(const std::string& b, size_t from, size_t to, int depth) {
    size_t at = from;
    while (at < to && depth < 6) {
        uint64_t id = 0, size = 0;
        if (!ReadVarint(b, at, &id, true) || !ReadVarint(b, at, &size, false)) return {};
        // The Segment normally spans the whole file, so its end is clipped to the bytes at hand: a
        // 700 MB Segment in a 1 MiB head ends at 1 MiB.
        size_t end = size == UINT64_MAX || at + size > to ? to : static_cast<size_t>(at + size);
        if (id == 0x18538067 || id == 0x1654AE6B) {  // Segment, Tracks
            std::string found = MatroskaVideoCodec(b, at, end, depth + 1);
            // Tracks settles the answer even when empty; after a Segment without a result the
            // search may go on.
            if (!found.empty() || id == 0x1654AE6B) return found;
        } else if (id == 0xAE) {  // TrackEntry
            uint64_t trackType = 0;
            std::string codecId, privateData;
            size_t inner = at;
            while (inner < end) {
                uint64_t childId = 0, childSize = 0;
                if (!ReadVarint(b, inner, &childId, true) || !ReadVarint(b, inner, &childSize, false)) break;
                // A child that does not fit ends the entry, and what was gathered so far is still
                // used.
                if (childSize == UINT64_MAX || inner + childSize > end) break;
                // An unsigned number of variable length, high byte first; 0x83 is the track type,
                // 0x86 the codec id and 0x63A2 the codec's private data.
                if (childId == 0x83)
                    for (uint64_t i = 0; i < childSize; ++i) trackType = (trackType << 8) | uint8_t(b[inner + i]);
                if (childId == 0x86) codecId = b.substr(inner, childSize);
                if (childId == 0x63A2) privateData = b.substr(inner, childSize);
                inner += childSize;
            }
            while (!codecId.empty() && codecId.back() == '\0') codecId.pop_back();
            if (trackType == 1) {
                // Video for Windows tracks carry a BITMAPINFOHEADER; its compression names the codec.
                if (codecId == "V_MS/VFW/FOURCC" && privateData.size() >= 20) return NameOfTag(FourCcText(privateData, 16));
                return NameOfTag(codecId);
            }
        } else if (id == 0x1F43B675) {  // Cluster: past the header
            return {};
        }
        // Without a size there is no way to find the next sibling.
        if (size == UINT64_MAX) return {};
        at = end;
    }
    return {};
}

// ---- AVI: RIFF 'AVI ' > LIST 'hdrl' > LIST 'strl' > strh 'vids', strf ----
std::string AviVideoCodec(const std::string& b, size_t from, size_t to) {
    // A chunk is a four-letter id, a little-endian size without the 8 header bytes, and a payload
    // padded to an even length.
    for (size_t at = from; at + 8 <= to;) {
        std::string id = b.substr(at, 4);
        size_t size = Le32(b, at + 4);
        size_t payload = at + 8;
        // Clipped because the outer lists usually reach far beyond the bytes that were read.
        size_t end = payload + size > to ? to : payload + size;
        if (id == "LIST" && payload + 4 <= end) {
            std::string list = b.substr(payload, 4);
            // The stream headers come before the media data, so there is nothing to look for from
            // here on.
            if (list == "movi") return {};
            if (list == "strl") {
                std::string handler;
                bool video = false;
                for (size_t c = payload + 4; c + 8 <= end;) {
                    std::string cid = b.substr(c, 4);
                    size_t csize = Le32(b, c + 4);
                    // The stream type and the handler are the first two fields, at 8 and 12 from
                    // the chunk start.
                    if (cid == "strh" && csize >= 8 && c + 16 <= end) {
                        video = b.substr(c + 8, 4) == "vids";
                        handler = FourCcText(b, c + 12);
                    }
                    // Needs strh to have come first, as that sets video. The compression field is
                    // 16 bytes into the bitmap header, so it ends at 8 + 16 + 4 = 28; when it is
                    // blank, the handler from strh stands in.
                    if (cid == "strf" && video && csize >= 20 && c + 28 <= end) {
                        std::string compression = FourCcText(b, c + 8 + 16);
                        return NameOfTag(compression.empty() ? handler : compression);
                    }
                    // An odd size takes one pad byte: 5 advances by 8 + 5 + 1 = 14.
                    c += 8 + csize + (csize & 1);
                }
                // No usable strf was found, so the handler is the best name left.
                if (video) return NameOfTag(handler);
            } else {
                // Other lists, such as hdrl, are searched for a strl inside them.
                std::string found = AviVideoCodec(b, payload + 4, end);
                if (!found.empty()) return found;
            }
        }
        at = payload + size + (size & 1);
    }
    return {};
}

// ---- ASF: header object > stream properties of the video media type ----
const uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const uint8_t kAsfStreamProperties[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                          0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kAsfVideoMedia[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                    0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};

std::string AsfVideoCodec(const std::string& b) {
    size_t to = b.size();
    // Skips the header object's GUID (16), size (8), object count (4) and reserved bytes (2). Its
    // child objects follow, and their sizes include their own 24-byte header, so a smaller size is
    // refused.
    for (size_t at = 30; at + 24 <= to;) {
        uint64_t size = Le32(b, at + 16) | (uint64_t(Le32(b, at + 20)) << 32);
        if (size < 24 || at + size > to) return {};
        if (std::memcmp(b.data() + at, kAsfStreamProperties, 16) == 0 && size >= 24 + 54 + 11 + 40 &&
            std::memcmp(b.data() + at + 24, kAsfVideoMedia, 16) == 0) {
            // type-specific data follows the 54-byte fixed part: width, height, flags, size, bitmap header
            size_t bitmap = at + 24 + 54 + 11;
            return NameOfTag(FourCcText(b, bitmap + 16));
        }
        at += static_cast<size_t>(size);
    }
    return {};
}

// ---- MPEG transport stream: PAT > PMT stream types ----
std::string TransportVideoCodec(const std::string& b) {
    // Finds where a table section starts within one 188-byte packet; false when none starts there.
    auto payloadOf = [&](size_t packet, size_t* start) {
        if (uint8_t(b[packet]) != 0x47) return false;
        size_t at = packet + 4;
        uint8_t adaptation = (uint8_t(b[packet + 3]) >> 4) & 3;
        if (adaptation == 2) return false;
        // Value 3 means an adaptation field precedes the payload, and its first byte gives the
        // length of the rest.
        if (adaptation == 3) at += 1 + uint8_t(b[at]);
        if (!(uint8_t(b[packet + 1]) & 0x40)) return false;  // sections start here only
        at += 1 + uint8_t(b[at]);                              // pointer field
        // Ensures the fixed fields read below, up to at + 11, lie within this packet.
        if (at + 12 > packet + 188) return false;
        *start = at;
        return true;
    };
    int pmtPid = -1;
    for (size_t packet = 0; packet + 188 <= b.size(); packet += 188) {
        int pid = ((uint8_t(b[packet + 1]) & 0x1F) << 8) | uint8_t(b[packet + 2]);
        size_t at = 0;
        if (!payloadOf(packet, &at)) continue;
        // The program association table has 8 header bytes, then entries of a program number and a
        // 13-bit PID. The first entry is taken: bytes 0xE1 0x00 give PID 0x100.
        if (pid == 0 && pmtPid < 0 && uint8_t(b[at]) == 0) {
            pmtPid = ((uint8_t(b[at + 10]) & 0x1F) << 8) | uint8_t(b[at + 11]);
        } else if (pid == pmtPid && uint8_t(b[at]) == 2) {
            // The length field counts from byte 3 on and includes a 4-byte checksum, which is
            // taken off. Length 18 gives an end of at + 17: with no program info, room for one
            // 5-byte stream entry from at + 12.
            size_t sectionEnd = at + 3 + (((uint8_t(b[at + 1]) & 0x0F) << 8) | uint8_t(b[at + 2])) - 4;
            size_t infoLength = ((uint8_t(b[at + 10]) & 0x0F) << 8) | uint8_t(b[at + 11]);
            size_t es = at + 12 + infoLength;
            // Sections are not joined across packets; the part in the first packet is what gets
            // read.
            if (sectionEnd > packet + 188) sectionEnd = packet + 188;
            while (es + 5 <= sectionEnd) {
                uint8_t type = uint8_t(b[es]);
                switch (type) {
                case 0x01: return "MPEG-1";
                case 0x02: return "MPEG-2";
                case 0x10: return "MPEG-4";
                case 0x1B: return "H.264";
                case 0x24: return "HEVC";
                case 0xEA: return "VC-1";
                }
                // An entry is a type, a PID and a descriptor length, then the descriptors. Types
                // not listed above, such as audio, are stepped over.
                es += 5 + (((uint8_t(b[es + 3]) & 0x0F) << 8) | uint8_t(b[es + 4]));
            }
            return {};
        }
    }
    return {};
}

std::string Mp4VideoCodec(const std::string& b) {
    Box box;
    for (size_t at = 0; NextBox(b, at, b.size(), &box); at = box.end)
        if (box.type == Tag("moov")) return VideoTagInMovie(b, box);
    return {};
}

}  // namespace

std::string ProbeVideoCodecInBytes(const std::string& b) {
    // The longest signature compared below, the ASF one, takes 16 bytes.
    if (b.size() < 16) return {};
    if (b.compare(4, 4, "ftyp") == 0 || b.compare(4, 4, "moov") == 0 || b.compare(4, 4, "mdat") == 0 ||
        b.compare(4, 4, "free") == 0 || b.compare(4, 4, "wide") == 0)
        return Mp4VideoCodec(b);
    if (Be32(b, 0) == 0x1A45DFA3) {
        size_t at = 0;
        uint64_t id = 0, size = 0;
        // Leaves at behind the EBML header's size field, so adding size lands on the first element
        // after that header.
        if (!ReadVarint(b, at, &id, true) || !ReadVarint(b, at, &size, false) || size == UINT64_MAX) return {};
        return MatroskaVideoCodec(b, at + static_cast<size_t>(size), b.size(), 0);
    }
    if (b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "AVI ") == 0) return AviVideoCodec(b, 12, b.size());
    if (std::memcmp(b.data(), kAsfHeader, 16) == 0) return AsfVideoCodec(b);
    // One 0x47 is merely the letter G, so a second one a packet later is required as well.
    if (uint8_t(b[0]) == 0x47 && b.size() >= 376 && uint8_t(b[188]) == 0x47) return TransportVideoCodec(b);
    return {};
}

std::string ProbeVideoCodec(const std::string& path) {
    UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    // May return fewer bytes than asked near the end of the file, and none on failure, so callers
    // check the size.
    auto readAt = [&](uint64_t offset, size_t count) {
        std::string bytes(count, '\0');
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        DWORD read = 0;
        if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) ||
            !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(count), &read, nullptr))
            read = 0;
        bytes.resize(read);
        return bytes;
    };
    std::string head = readAt(0, kHeadBytes);
    if (head.size() >= 8 && (head.compare(4, 4, "ftyp") == 0 || head.compare(4, 4, "mdat") == 0 ||
                             head.compare(4, 4, "free") == 0 || head.compare(4, 4, "wide") == 0)) {
        // MP4 may keep its movie header after the media data: walk the top-level boxes.
        LARGE_INTEGER fileSize{};
        // If this fails the total stays 0, the loop does not run and the result is empty.
        GetFileSizeEx(file.get(), &fileSize);
        uint64_t at = 0, total = static_cast<uint64_t>(fileSize.QuadPart);
        while (at + 8 <= total) {
            // 16 bytes cover the long header form too. The media data itself is never loaded:
            // passing a 5 GB mdat costs one more small read.
            std::string header = readAt(at, 16);
            if (header.size() < 8) break;
            uint64_t size = Be32(header, 0);
            if (size == 1 && header.size() >= 16) size = (uint64_t(Be32(header, 8)) << 32) | Be32(header, 12);
            else if (size == 0) size = total - at;
            // A smaller size could not even hold the header, and 0 would loop forever.
            if (size < 8) break;
            if (header.compare(4, 4, "moov") == 0) {
                if (size > kMaxMovieHeader) return {};
                // Read again from its header on, since Mp4VideoCodec expects to find the box
                // itself.
                return Mp4VideoCodec(readAt(at, static_cast<size_t>(size)));
            }
            at += size;
        }
        return {};
    }
    return ProbeVideoCodecInBytes(head);
}

}  // namespace lv::video
