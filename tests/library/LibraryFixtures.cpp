#include "LibraryFixtures.h"

#include <cstdio>

#include <objidl.h>
#include <gdiplus.h>

#include "base/GdiPlus.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace lvtest {

namespace {

// The \\?\ form takes paths past MAX_PATH.
std::wstring Extended(const std::wstring& path) { return L"\\\\?\\" + path; }

void MakeWideDirectories(const std::wstring& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(Extended(path.substr(0, i)).c_str(), nullptr);
    }
}

bool MakeWide(const std::wstring& path, const std::string& bytes, DWORD attributes) {
    bool ok = true;
    if (!path.empty() && path.back() == L'\\') {
        MakeWideDirectories(path.substr(0, path.size() - 1));
    } else {
        MakeWideDirectories(path.substr(0, path.find_last_of(L'\\')));
        HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        // With empty content nothing is written and 0 equals 0, so an empty file counts as
        // success; a short write does not.
        ok = written == bytes.size();
    }
    std::wstring target = path;
    if (target.back() == L'\\') target.pop_back();
    if (attributes) SetFileAttributesW(Extended(target).c_str(), attributes);
    // The attribute query also catches a folder that could not be made, which MakeWideDirectories
    // does not report.
    return ok && GetFileAttributesW(Extended(target).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveWide(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // A read-only file would refuse deletion, so attributes are reset first; entry still
            // holds the earlier ones for the folder test.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveWide(child);
            else DeleteFileW(child.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

void MakeTree(const std::string& root, const std::vector<TreeEntry>& entries) {
    MakeWideDirectories(lv::GbkToWide(root));
    for (const TreeEntry& entry : entries) MakeWide(lv::GbkToWide(root + "\\" + entry.name), entry.bytes, entry.attributes);
}

bool MakeWideEntry(const std::string& root, const std::wstring& relative, const std::string& bytes) {
    return MakeWide(lv::GbkToWide(root) + L"\\" + relative, bytes, 0);
}

std::string MakeDeepFolder(const std::string& root, size_t minimumLength) {
    // Each round adds 61 characters until the length exceeds the minimum: a root of 20 with a
    // minimum of 260 grows to 81, 142, 203, then 264.
    std::string ansi = root;
    while (ansi.size() <= minimumLength) ansi += "\\" + std::string(60, 'd');
    MakeWideDirectories(lv::GbkToWide(ansi));
    return ansi;
}

std::string EncodeImage(int width, int height, COLORREF fill, const char* mimeType, bool detail) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    // GDI+'s built-in encoders.
    static const CLSID kPng = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    static const CLSID kJpeg = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    const CLSID& encoder = std::string(mimeType) == "image/jpeg" ? kJpeg : kPng;
    std::vector<UINT32> pixels(static_cast<size_t>(width) * height);
    // COLORREF keeps red in the low byte, GDI+ ARGB keeps blue there: RGB(40, 170, 200) becomes
    // 0xFF28AAC8.
    const UINT32 argb = 0xFF000000u | GetRValue(fill) << 16 | GetGValue(fill) << 8 | GetBValue(fill);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            UINT32 value = argb;
            // Only the low 16 bits change: green varies across, blue downwards with five bits of
            // noise, while red and alpha stay.
            if (detail) value ^= static_cast<UINT32>((x * 255 / width) << 8 | (y * 255 / height)) ^ ((x * y) & 0x1F);
            pixels[static_cast<size_t>(y) * width + x] = value;
        }
    }
    GpBitmap* bitmap = nullptr;
    // The bitmap uses this pixel buffer without copying it, so pixels must outlive image.
    GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()),
                              &bitmap);
    lv::UniqueGpImage image(bitmap);
    if (!image) return {};
    lv::ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (!stream || GdipSaveImageToStream(image.get(), stream.get(), &encoder, nullptr) != Ok) return {};
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    // Saving leaves the stream position after the written data, so it is rewound before reading.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

std::string RandomBytes(size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    // The seed wraps modulo 2^32, and bits 16 to 23 are taken because the low bits of such a
    // generator repeat quickly. Seed 1 gives 0xC6 first.
    for (char& b : bytes) b = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

void MakePreviewFolders(const std::string& root, int count, const char* namePattern, const std::string& jpeg) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, namePattern, i);
        const std::string folder = root + "\\" + name;
        MakeDirectories(folder);
        WriteFileBytes(folder + "\\preview.jpg", jpeg);
    }
}

void RemoveTreeWide(const std::string& root) { RemoveWide(Extended(lv::GbkToWide(root))); }

}  // namespace lvtest

namespace lvtest {

bool MakeSymbolicLink(const std::string& link, const std::string& target) {
    const std::string unixLink = lv::WineUnixPath(lv::GbkToWide(link));
    const std::string unixTarget = lv::WineUnixPath(lv::GbkToWide(target));
    if (unixLink.empty() || unixTarget.empty()) return false;
    // Wine gives no handle of a host program to wait for: the link's arrival says it is done.
    StartProcess("Z:\\bin\\ln -s \"" + unixTarget + "\" \"" + unixLink + "\"");
    return WaitUntil([&] { return FileExists(link); }, 10000);
}

}  // namespace lvtest
