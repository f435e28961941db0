#include "library/VideoList.h"

#include <windows.h>

#include "base/Handles.h"
#include "base/Log.h"
#include "base/Text.h"

namespace lv {

const char kVideoPatternTable[] =
    "*.3g2;*.3gp;*.3gp2;*.3gpp;*.aac;*.ac3;*.aif;*.aifc;*.aiff;*.amr;*.amv;*.ape;*.asf;*.asp;*.au;*.avi;"
    "*.bik;*.csf;*.dat;*.divx;*.evo;*.f4v;*.flv;*.hlv;*.ifo;*.ivm;*.m1v;*.m2p;*.m2t;*.m2ts;*.m2v;*.m4b;"
    "*.m4p;*.m4v;*.mag;*.mid;*.mkv;*.mod;*.mov;*.movie;*.mp2v;*.mp2;*.mp3;*.mp4;*.mpa;*.mpeg;*.mpeg4;"
    "*.mpg;*.mpv2;*.mts;*.ogg;*.ogm;*.pmp;*.pss;*.pva;*.qt;*.ram;*.rm;*.rmvb;*.rp;*.rpm;*.rt;*.scm;*.smi;"
    "*.smil;*.svx;*.swf;*.tga;*.tod;*.tp;*.tpr;*.ts;*.vcd;*.vob;*.voc;*.vp6;*.wav;*.webm;*.wma;*.wm;"
    "*.wmp;*.wmv;*.xlmv;*.xv;*.xvid";

std::vector<std::string> VideoPatterns() {
    std::vector<std::string> patterns;
    std::string_view rest = kVideoPatternTable;
    for (;;) {
        size_t semicolon = rest.find(';');
        patterns.emplace_back(rest.substr(0, semicolon));
        if (semicolon == std::string_view::npos) break;
        rest.remove_prefix(semicolon + 1);
    }
    return patterns;
}

bool IsVideoFileName(std::string_view fileName) {
    for (const std::string& pattern : VideoPatterns()) {
        // Every pattern is "*." and an ASCII extension, matched without regard to case.
        const std::string_view suffix = std::string_view(pattern).substr(1);
        if (fileName.size() <= suffix.size()) continue;
        const std::string_view tail = fileName.substr(fileName.size() - suffix.size());
        bool same = true;
        for (size_t i = 0; i < suffix.size() && same; ++i) {
            same = (tail[i] >= 'A' && tail[i] <= 'Z' ? tail[i] - 'A' + 'a' : tail[i]) == suffix[i];
        }
        if (same) return true;
    }
    return false;
}

namespace {

// The system code page's form of a name, or "" when it cannot hold every character.
std::string ExactAnsi(const wchar_t* name) {
    const std::string ansi = WideToAnsi(name);
    return AnsiToWide(ansi) == name ? ansi : std::string();
}

// The name by which the ANSI functions (the panel, the video engine) reach the file: its
// own name, or, when the code page cannot hold that, its short name; "" when neither.
std::string AnsiReachableName(const WIN32_FIND_DATAW& entry) {
    if (std::string name = ExactAnsi(entry.cFileName); !name.empty()) return name;
    if (entry.cAlternateFileName[0])
        if (std::string name = ExactAnsi(entry.cAlternateFileName); !name.empty()) return name;
    LV_LOG_WARN("video file %s is left out: the code page cannot hold its name and it has no short name",
                WideToUtf8(entry.cFileName).c_str());
    return {};
}

// Appends the names of the files (not folders) that one wildcard path lists, in the
// file system's order. Listed with the wide functions, so that no name is lost to the
// code page on the way.
void AppendListing(const std::wstring& wildcardPath, std::vector<VideoFile>& files) {
    WIN32_FIND_DATAW entry;
    UniqueFindHandle find(FindFirstFileW(wildcardPath.c_str(), &entry));
    if (!find) return;
    do {
        if (entry.cFileName[0] == L'\0') break;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (std::string name = AnsiReachableName(entry); !name.empty())
            files.push_back(VideoFile{std::move(name), entry.cFileName});
    } while (FindNextFileW(find.get(), &entry));
}

}  // namespace

std::vector<VideoFile> ListVideoFileEntries(std::string_view runDirectory) {
    const std::string ansiFolder = std::string(runDirectory) + "\\dongtai\\";
    const std::wstring folder = AnsiToWide(ansiFolder);
    std::vector<VideoFile> files;
    for (const std::string& pattern : VideoPatterns()) {
        // What the ANSI functions cannot reach is not listed.
        if (ansiFolder.size() + pattern.size() >= MAX_PATH) continue;
        AppendListing(folder + AnsiToWide(pattern), files);
    }
    return files;
}

std::vector<std::string> ListVideoFiles(std::string_view runDirectory) {
    std::vector<std::string> names;
    for (VideoFile& file : ListVideoFileEntries(runDirectory)) names.push_back(std::move(file.reachableName));
    return names;
}

}  // namespace lv
