// Decoders from the codecs folder beside the program: loaded by full path, registered
// for this process only, offered to the graph when the platform cannot decode a stream.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "EngineApi.h"
#include "TestSupport.h"
#include "VideoClips.h"

using namespace lvtest;

namespace {

std::string g_missing;
void __stdcall OnCodecMissing(const char* name) { g_missing = name ? name : ""; }

std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

TEST(CodecFolder, LoadsDecodersByFullPathAndOffersThemForUndecodableVideo) {
    std::string codecs = ProgramFolder() + "\\codecs";
    // Not a DLL at all: must be skipped without harm.
    ASSERT_TRUE(WriteFileBytes(codecs + "\\broken.dll", "MZ but nothing else"));
    EngineApi api;
    ASSERT_TRUE(api.Load());
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr, nullptr,
                                  nullptr, nullptr);
    int h = api.Create(parent, 0, 0, 160, 120, nullptr, nullptr, nullptr, 0, 0, 0, OnCodecMissing, 0);
    ASSERT_NE(h, 0);

    HMODULE codec = GetModuleHandleA("FakeCodec.dll");
    ASSERT_NE(codec, nullptr) << "the codecs folder was not loaded";
    EXPECT_EQ(lstrcmpiA(ModulePath(codec).c_str(), (codecs + "\\FakeCodec.dll").c_str()), 0) << ModulePath(codec);
    EXPECT_EQ(GetModuleHandleA("Decoy.dll"), nullptr) << "a DLL outside the codecs folder was loaded";
    // Registration went to a private key that is gone again; nothing reached the system.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{7D1C5E0A-3B52-4C1F-9A1E-2B6F0C9D4E11}", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lumivane\\CodecRegistration", 0, KEY_READ, &key),
              ERROR_SUCCESS);

    auto asked = reinterpret_cast<LONG(__stdcall*)()>(GetProcAddress(codec, "FakeCodec_InstancesAsked"));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked(), 0) << "nothing is asked of the extra decoders while the platform decodes";
    EXPECT_EQ(api.OpenA(h, Clip("unknown-fourcc.avi").c_str()), 1);
    EXPECT_GE(asked(), 1) << "the extra decoder was not offered to the graph";
    EXPECT_TRUE(WaitUntil([] { return !g_missing.empty(); }, 10000));
    EXPECT_EQ(g_missing, "LVZ1");
    api.Destroy(h);
    DestroyWindow(parent);
    DeleteFileA((codecs + "\\broken.dll").c_str());
}

}  // namespace
