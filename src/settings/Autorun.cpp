/*
 * Creates and removes the Startup-folder link that starts a program at logon, and tells the shell
 * about either change. Both directions build the path with AutorunLinkPath, so a link is found
 * again only under the name it was made with. Setting writes just the link, while cancelling also
 * deletes a registry value of that name.
 */
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "base/Handles.h"
#include "base/Log.h"
#include "base/Text.h"
#include "settings/Settings.h"

namespace lv {
namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void NotifyShell(const std::string& path, LONG event) {
    SHChangeNotify(event, SHCNF_PATHA, path.c_str(), nullptr);
    // Cuts the file name, then the backslash left at the end: "C:\A\x.lnk" becomes "C:\A\" and
    // then "C:\A".
    std::string folder(path.substr(0, path.size() - LastPiece(path, "\\").size()));
    if (!folder.empty()) folder.pop_back();
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder.c_str(), nullptr);
}

bool SaveShellLink(const char* target, const std::string& linkPath) {
    // Declared before the COM pointers, so it is destroyed after they have released their objects.
    ComApartment apartment;  // harmless when the thread already has one
    ComPtr<IShellLinkA> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.put_void());
    if (FAILED(hr)) {
        LV_LOG_HRESULT(hr, "CoCreateInstance ShellLink");
        return false;
    }
    link->SetPath(target);
    ComPtr<IPersistFile> file = link.query<IPersistFile>();
    if (!file) {
        LV_LOG_ERROR("the shell link has no IPersistFile");
        return false;
    }
    hr = file->Save(GbkToWide(linkPath).c_str(), TRUE);
    if (FAILED(hr)) LV_LOG_HRESULT(hr, "saving the autorun link %s", linkPath.c_str());
    return SUCCEEDED(hr);
}

}  // namespace

std::string AutorunLinkPath(const char* name) {
    char startup[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, startup, CSIDL_STARTUP, FALSE);
    char path[MAX_PATH * 2] = {};
    wsprintfA(path, "%s\\%s.lnk", startup, name);
    return path;
}

bool SetAutorun(const char* name, const char* command) {
    // The command is tested, and later stored, as one bare file path; with arguments added it
    // would name no file and give false.
    if (GetFileAttributesA(command) == INVALID_FILE_ATTRIBUTES) return false;
    std::string linkPath = AutorunLinkPath(name);
    if (!SaveShellLink(command, linkPath)) return false;
    NotifyShell(linkPath, SHCNE_CREATE);
    return true;
}

bool CancelAutorun(const char* name) {
    bool valueDeleted = false;
    UniqueKey key;
    // Writing under the machine key usually needs administrator rights. Without them the value
    // stays and the link is still deleted.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS) {
        valueDeleted = RegDeleteValueA(key.get(), name) == ERROR_SUCCESS;
    }
    std::string linkPath = AutorunLinkPath(name);
    bool fileDeleted = DeleteFileA(linkPath.c_str()) != FALSE;
    NotifyShell(linkPath, SHCNE_DELETE);
    // True when at least one of the two was there and could be removed.
    return fileDeleted || valueDeleted;
}

}  // namespace lv
