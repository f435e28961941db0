#pragma once
// Settings.ini beside the program: one section, "Catalog", GBK key names, text values.
// Read only at start-up, key by key; written at once, one key per write.
#include <string>
#include <string_view>

namespace lv {

// Run directory + "\Settings.ini".
const std::string& SettingsPath();

// GetPrivateProfileStringA("Catalog", key, fallback, 10240-byte buffer, SettingsPath()).
std::string ReadSetting(const char* key, const char* fallback = "");

// Writes one key. The new file is written beside the old one and moved over it, so a
// process killed mid-write leaves either the old or the new file, never a torn one.
void WriteSetting(const char* key, const char* value);

// The leading decimal number of a setting's text ("-16777216", "35abc" -> 35); 0 when
// the text does not start with one.
int LeadingInteger(std::string_view text);

// "帧率": the most frames a second a web wallpaper is drawn at. A number is held to
// 1...60; a missing key or text that is no number gives 30.
constexpr int kDefaultFrameRate = 30;
int ReadFrameRate();

// The same two operations on any INI file and section, for tests and tools.
std::string ReadProfileString(const std::string& path, const char* section, const char* key,
                              const char* fallback);
// Writes a whole file beside it and moves it into place, so a reader sees the old text
// or the new one, never a part.
bool ReplaceFileWhole(const std::string& path, const std::string& text);
bool WriteProfileStringAtomic(const std::string& path, const char* section, const char* key,
                              const char* value);

// The INI text transform behind the writer: sets key in section, as the profile API does.
std::string SetIniValue(const std::string& text, const char* section, const char* key,
                        const char* value);

// Start with Windows: "<Startup folder>\<name>.lnk" pointing at command.
bool SetAutorun(const char* name, const char* command);
// Removes the machine Run value <name> and the Startup link.
bool CancelAutorun(const char* name);
// The link path SetAutorun writes, "<Startup folder>\<name>.lnk".
std::string AutorunLinkPath(const char* name);

}  // namespace lv
