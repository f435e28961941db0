#include "settings/Settings.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "base/FileBytes.h"
#include "base/Handles.h"
#include "base/RunDirectory.h"

namespace lv {
namespace {

constexpr const char* kSection = "Catalog";
constexpr DWORD kReadBufferSize = 10240;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The profile API compares section and key names without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

struct Line {
    size_t begin;  // offset of the line's first byte
    size_t end;    // offset just past its line break
    std::string_view content;  // without the line break
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t next = nl == std::string::npos ? text.size() : nl + 1;
        size_t contentEnd = nl == std::string::npos ? text.size() : nl;
        if (contentEnd > pos && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back({pos, next, std::string_view(text).substr(pos, contentEnd - pos)});
        pos = next;
    }
    return lines;
}

bool IsSectionHeader(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    *name = Trim(line.substr(1, close - 1));
    return true;
}

bool IsKeyLine(std::string_view line, std::string_view key) {
    size_t eq = line.find('=');
    std::string_view name = Trim(eq == std::string_view::npos ? line : line.substr(0, eq));
    return SameName(name, key);
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!text.empty() && (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
                          written != text.size()))
        return false;
    return FlushFileBuffers(file.get()) != FALSE;
}

}  // namespace

std::string SetIniValue(const std::string& text, const char* section, const char* key, const char* value) {
    const std::string entry = std::string(key) + "=" + value + "\r\n";
    std::vector<Line> lines = SplitLines(text);

    size_t sectionLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (IsSectionHeader(lines[i].content, &name) && SameName(name, section)) {
            sectionLine = i;
            break;
        }
    }
    if (sectionLine == lines.size()) {
        std::string out = text;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        if (!out.empty()) out += "\r\n";
        return out + "[" + section + "]\r\n" + entry;
    }

    // Within the section: replace the key's line, or insert after the last non-blank line.
    size_t insertAt = lines[sectionLine].end;
    for (size_t i = sectionLine + 1; i < lines.size(); ++i) {
        std::string_view ignored;
        if (IsSectionHeader(lines[i].content, &ignored)) break;
        if (IsKeyLine(lines[i].content, key)) {
            // Keep the stored spelling of the key, as the profile API does.
            std::string_view line = lines[i].content;
            size_t eq = line.find('=');
            std::string storedKey(eq == std::string_view::npos ? Trim(line) : line.substr(0, eq));
            return text.substr(0, lines[i].begin) + storedKey + "=" + value + "\r\n" + text.substr(lines[i].end);
        }
        if (!Trim(lines[i].content).empty()) insertAt = lines[i].end;
    }
    std::string before = text.substr(0, insertAt);
    if (!before.empty() && before.back() != '\n') before += "\r\n";
    return before + entry + text.substr(insertAt);
}

std::string ReadProfileString(const std::string& path, const char* section, const char* key, const char* fallback) {
    std::string buffer(kReadBufferSize, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), kReadBufferSize, path.c_str());
    buffer.resize(n);
    return buffer;
}

bool WriteProfileStringAtomic(const std::string& path, const char* section, const char* key, const char* value) {
    // Replacing the file by a move would go around a read-only attribute.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // A file that exists but cannot be read (or is absurdly large) is not replaced.
    constexpr size_t kLargestSettingsFile = 64 * 1024 * 1024;
    std::optional<std::string> old = ReadFilePrefix(path, kLargestSettingsFile + 1);
    if (!old ? attributes != INVALID_FILE_ATTRIBUTES : old->size() > kLargestSettingsFile) return false;

    std::string temp = path + ".~" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetCurrentThreadId());
    if (!WriteWholeFile(temp, SetIniValue(old.value_or(""), section, key, value))) {
        DeleteFileA(temp.c_str());
        return false;
    }
    if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

int LeadingInteger(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0x100000000LL) break;  // past every 32-bit value; wraps below as text would
    }
    if (negative) value = -value;
    return static_cast<int>(static_cast<unsigned long long>(value));
}

const std::string& SettingsPath() {
    static const std::string path = RunDirectory() + "\\Settings.ini";
    return path;
}

std::string ReadSetting(const char* key, const char* fallback) {
    return ReadProfileString(SettingsPath(), kSection, key, fallback);
}

void WriteSetting(const char* key, const char* value) {
    WriteProfileStringAtomic(SettingsPath(), kSection, key, value);
}

}  // namespace lv
