/*
 * Reads the start of files, and the program's own resources, into strings. Both file readers open
 * a handle first and then share ReadOpenFile, which applies the limit. The reader bound to a
 * folder puts FileLiesInside between the two steps, comparing the final paths of the open handles
 * rather than the path text it was given.
 */
#include "base/FileBytes.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "base/Handles.h"
#include "base/Log.h"

namespace lv {

namespace {

UniqueFileHandle OpenForReading(std::string_view path, DWORD flags) {
    // A string_view need not end in a null, so the path is copied into a string. The wide sharing
    // flags let other programs keep writing, renaming or deleting the file while it is open here.
    return UniqueFileHandle(CreateFileA(std::string(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        flags, nullptr));
}

std::optional<std::string> ReadOpenFile(HANDLE file, size_t limit) {
    // Only plain files: a name such as COM1 or a pipe could block the reader.
    if (GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return std::nullopt;
    // The smaller of size and limit: with a limit of 4096, a 5000-byte file gives 4096 bytes and a
    // 100-byte file gives 100.
    const size_t wanted = static_cast<size_t>(std::min<ULONGLONG>(static_cast<ULONGLONG>(size.QuadPart), limit));
    std::string bytes;
    try {
        bytes.resize(wanted);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    size_t done = 0;
    while (done < wanted) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(wanted - done, 1u << 24));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, chunk, &read, nullptr)) return std::nullopt;
        if (read == 0) break;  // the file shrank meanwhile
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

// Where the handle really leads, every link followed; lower case, "" when unknown.
std::wstring FinalPathOf(HANDLE file) {
    std::wstring path(1024, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    // When the buffer is too small, the result is the length needed, terminator included: a path
    // of 1500 characters returns 1501. On success the terminator is not counted, so n is then
    // below the buffer's size.
    if (n >= path.size()) {
        path.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    CharLowerBuffW(path.data(), n);
    return path;
}

}  // namespace

bool FileLiesInside(HANDLE folder, HANDLE file) {
    std::wstring folderPath = FinalPathOf(folder);
    const std::wstring filePath = FinalPathOf(file);
    if (folderPath.empty() || filePath.empty()) return false;
    // Without the closing backslash, the folder c:\walls would also match c:\walls2\page.html as a
    // prefix.
    if (folderPath.back() != L'\\') folderPath += L'\\';
    return filePath.compare(0, folderPath.size(), folderPath) == 0;
}

std::optional<std::string> ReadFilePrefix(std::string_view path, size_t limit) {
    UniqueFileHandle file = OpenForReading(path, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!file) return std::nullopt;
    return ReadOpenFile(file.get(), limit);
}

std::optional<std::string> ReadFilePrefixInside(std::string_view folder, std::string_view path, size_t limit) {
    UniqueFileHandle file = OpenForReading(path, FILE_FLAG_SEQUENTIAL_SCAN);
    // CreateFile opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    UniqueFileHandle root = OpenForReading(folder, FILE_FLAG_BACKUP_SEMANTICS);
    if (!file || !root) return std::nullopt;
    // Checked on the same handle that is read below, so a link that changes in between cannot swap
    // the file.
    if (!FileLiesInside(root.get(), file.get())) {
        LV_LOG_WARN("%s is not read: it leads out of %s, or where it leads cannot be read", std::string(path).c_str(), std::string(folder).c_str());
        return std::nullopt;
    }
    return ReadOpenFile(file.get(), limit);
}

std::string ResourceBytes(int id) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_RCDATA));
    if (!found) return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

}  // namespace lv
