// make dist's two files as a user meets them: the installer run silently, the program
// started from where it went, the uninstaller; the portable zip unpacked into a folder
// whose name has spaces and Chinese characters.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>
#include <set>
#include <string>

#include "ProgramFixture.h"
#include "TestSupport.h"
#include "base/Text.h"
#include "base/WineShim.h"

namespace {

using namespace lvtest;

constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumivane";

std::string Version() {
    std::string text = ReadFileBytes(BuildDirectory() + "\\version.txt");
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::string SpecialFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string InstallFolder() { return SpecialFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Lumivane"; }
std::string StartMenuShortcut() { return SpecialFolder(CSIDL_PROGRAMS) + "\\Lumivane.lnk"; }
std::string AutorunShortcut() { return SpecialFolder(CSIDL_STARTUP) + "\\VOV.lnk"; }

std::string UninstallValue(const char* name) {
    char value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "";
    return value;
}

bool UninstallKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Every file and folder under a folder, relative to it.
void ListTree(const std::string& root, const std::string& relative, std::set<std::string>& out) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((root + relative + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        std::string child = relative + "\\" + name;
        out.insert(child.substr(1));
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(root, child, out);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// A list that shows something draws more than its background: count the colours of a grid.
int DistinctColours(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    std::set<COLORREF> colours;
    for (int y = r.top + 2; y < r.bottom - 2; y += 6)
        for (int x = r.left + 2; x < r.right - 2; x += 6) colours.insert(ScreenPixel(x, y) & 0xF0F0F0);
    return static_cast<int>(colours.size());
}

// Starts the program at path and checks its panel lists the sample library beside it.
void ExpectProgramShowsSamples(const std::string& program, const std::string& shotName) {
    const std::string folder = program.substr(0, program.rfind('\\'));
    Process copy = StartProcess("\"" + program + "\"", folder);
    HWND panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (panel = PanelWindowOf(copy.id)) != nullptr; }, 30000))
        << "no panel from " << program;
    // Wide enough for both lists, in front of everything.
    SetWindowPos(panel, HWND_TOPMOST, 0, 0, 1107, 656, SWP_NOMOVE);
    HWND videoList = FindControl(panel, "超级列表框1");
    HWND webList = FindControl(panel, "图标列表框EX1");
    ASSERT_NE(videoList, nullptr);
    ASSERT_NE(webList, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return DistinctColours(videoList) >= 3; }, 30000)) << "the video list is empty";
    EXPECT_TRUE(WaitUntil([&] { return DistinctColours(webList) >= 20; }, 30000)) << "the web list shows no previews";
    SaveScreenshot(shotName);
    PostMessageA(panel, WM_CLOSE, 0, 0);
    if (copy.Wait(10000) == STILL_ACTIVE) copy.Kill();
}

TEST(Package, SilentSetupInstallsPerUserAndTheSilentUninstallerLeavesOnlyTheUsersOwnFiles) {
    const std::string version = Version();
    ASSERT_FALSE(version.empty());
    const std::string setup = BuildDirectory() + "\\Lumivane-" + version + "-setup.exe";
    ASSERT_TRUE(FileExists(setup)) << setup << " is missing: scripts/dist.sh makes it";
    const std::string folder = InstallFolder();
    RemoveTree(folder);

    Process installer = StartProcess("\"" + setup + "\" /S");
    ASSERT_EQ(installer.Wait(60000), 0u);
    for (const char* file : {"Lumivane.exe", "APlayerCaller.dll", "Installer32.dll", "Cef3-Library\\libtransfer.dll",
                             "README.txt", "Uninstall.exe", "dongtai\\海浪 Waves.mp4", "weidong\\星空 壁纸\\index.html"})
        EXPECT_TRUE(FileExists(folder + "\\" + file)) << file;
    for (const char* absent : {"tools", "Settings.ini", "Lumivane.log"})
        EXPECT_FALSE(FileExists(folder + "\\" + absent)) << absent;
    EXPECT_TRUE(FileExists(StartMenuShortcut()));
    EXPECT_EQ(UninstallValue("DisplayVersion"), version);
    EXPECT_EQ(UninstallValue("InstallLocation"), folder);
    EXPECT_EQ(UninstallValue("UninstallString"), "\"" + folder + "\\Uninstall.exe\"");

    ExpectProgramShowsSamples(folder + "\\Lumivane.exe", "package-installed");

    // What the program and the user leave behind by then.
    ASSERT_TRUE(WriteFileBytes(folder + "\\Settings.ini", "[Catalog]\r\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "\\dongtai\\我的视频.mp4", "mine"));
    ASSERT_TRUE(WriteFileBytes(AutorunShortcut(), "link"));

    Process uninstaller = StartProcess("\"" + folder + "\\Uninstall.exe\" /S", folder);
    // It copies itself out of the folder and goes on from there.
    EXPECT_TRUE(WaitUntil([&] { return !UninstallKeyExists(); }, 60000, 200)) << "the uninstall entry stays";
    std::set<std::string> left;
    ListTree(folder, "", left);
    EXPECT_EQ(left, (std::set<std::string>{"dongtai", "dongtai\\我的视频.mp4"}));
    EXPECT_FALSE(FileExists(StartMenuShortcut()));
    EXPECT_FALSE(FileExists(AutorunShortcut()));
    RemoveTree(folder);
}

TEST(Package, PortableZipRunsFromAFolderWithSpacesAndChineseInItsName) {
    const std::string version = Version();
    const std::string zip = BuildDirectory() + "\\Lumivane-" + version + "-portable.zip";
    ASSERT_TRUE(FileExists(zip)) << zip << " is missing: scripts/dist.sh makes it";
    TempDirectory temp;
    const std::string target = temp / "绿色 版 壁纸";
    MakeDirectories(target);

    // Unpacked by the machine's own unzip, as a user's archiver would; the target's name
    // reaches it through the environment, which Wine hands over as UTF-8. A native
    // process's handle does not tell when it ends, so it leaves a marker.
    const std::string unixTarget = lv::WineUnixPath(lv::GbkToWide(target));
    ASSERT_FALSE(unixTarget.empty()) << "runs under Wine only";
    SetEnvironmentVariableW(L"LV_UNZIP_TARGET", lv::Utf8ToWide(unixTarget).c_str());
    const std::string unixZip = std::string(getenv("LUMIVANE_BUILD")) + "/Lumivane-" + version + "-portable.zip";
    std::wstring command = L"Z:\\bin\\sh -c \"unzip -q '" + lv::Utf8ToWide(unixZip) + L"' -d \\\"$LV_UNZIP_TARGET\\\" && touch \\\"$LV_UNZIP_TARGET.done\\\"\"";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &si, &pi)) << GetLastError();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(WaitUntil([&] { return FileExists(target + ".done"); }, 60000, 100)) << "unzip did not finish";

    const std::string unpacked = target + "\\Lumivane-" + version;
    ASSERT_TRUE(FileExists(unpacked + "\\Lumivane.exe"));
    EXPECT_TRUE(FileExists(unpacked + "\\weidong\\星空 壁纸\\index.html")) << "a Chinese name came out garbled";
    std::string readme = ReadFileBytes(unpacked + "\\README.txt");
    EXPECT_NE(readme.find("\r\n"), std::string::npos);
    EXPECT_NE(readme.find("绿色版"), std::string::npos) << "README.txt is not GBK";
    EXPECT_FALSE(FileExists(unpacked + "\\tools"));

    ExpectProgramShowsSamples(unpacked + "\\Lumivane.exe", "package-portable");
}

}  // namespace
