#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "TestSupport.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "settings/Settings.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string LinkTarget(const std::string& linkPath) {
    lv::ComApartment apartment;
    lv::ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void())))
        return {};
    lv::ComPtr<IPersistFile> file = link.query<IPersistFile>();
    if (!file || FAILED(file->Load(lv::GbkToWide(linkPath).c_str(), STGM_READ))) return {};
    char target[MAX_PATH] = {};
    link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    return target;
}

void SetRunValue(const char* name, const char* value) {
    lv::UniqueKey key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr);
    RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
}

bool RunValueExists(const char* name) {
    lv::UniqueKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) return false;
    return RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

class Autorun : public ::testing::Test {
protected:
    void TearDown() override { lv::CancelAutorun("VOV"); }
    lvtest::TempDirectory dir;
};

TEST_F(Autorun, LinkInTheStartupFolderPointsAtTheProgram) {
    const std::string program = dir / "\xD6\xD0\xCE\xC4 Lumivane.exe";  // "中文 Lumivane.exe"
    lvtest::WriteFileBytes(program, "MZ");
    const std::string link = lv::AutorunLinkPath("VOV");
    EXPECT_EQ(lv::LastPiece(link, "\\"), "VOV.lnk");

    ASSERT_TRUE(lv::SetAutorun("VOV", program.c_str()));
    ASSERT_TRUE(lvtest::FileExists(link));
    EXPECT_EQ(LinkTarget(link), program);

    EXPECT_TRUE(lv::CancelAutorun("VOV"));
    EXPECT_FALSE(lvtest::FileExists(link));
    EXPECT_FALSE(lv::CancelAutorun("VOV")) << "nothing left to delete";
}

TEST_F(Autorun, MissingProgramMakesNoLink) {
    EXPECT_FALSE(lv::SetAutorun("VOV", (dir / "missing.exe").c_str()));
    EXPECT_FALSE(lvtest::FileExists(lv::AutorunLinkPath("VOV")));
}

TEST_F(Autorun, CancelRemovesTheMachineRunValueToo) {
    SetRunValue("VOV", "C:\\old\\Lumivane.exe");
    ASSERT_TRUE(RunValueExists("VOV"));
    EXPECT_TRUE(lv::CancelAutorun("VOV")) << "the value was deleted although no link existed";
    EXPECT_FALSE(RunValueExists("VOV"));
}

}  // namespace
