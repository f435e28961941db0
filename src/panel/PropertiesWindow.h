#pragma once
// The settings of a web wallpaper: one row per property its project.json declares, in
// their order, drawn by its own skin "窗口EX1" in the panel's colour with the drop
// shadow. Each change reaches the page at once and is saved for the wallpaper; "恢复默认"
// puts back project.json's values; closing keeps what was set. The window exists only
// while it is open, modal to the panel, and closes when the wallpaper's folder goes.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Window.h"
#include "toolkit/Buttons.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Scale.h"
#include "toolkit/SkinWindow.h"
#include "toolkit/Slider.h"
#include "web/UserProperties.h"
#include "web/WebWallpaper.h"

namespace lv::panel {

// Every size of the window, in 96-DPI pixels: one table, so a display scale applies to all.
struct PropertiesLayout {
    int width = 460;
    int margin = 14;
    int top = toolkit::SkinWindow::kTitleHeight + 10;
    int rowHeight = 32;   // a row of one line
    int lineHeight = 18;  // each further line of a label
    int labelWidth = 170;
    int controlHeight = 26;
    int sliderWidth = 170;
    int valueWidth = 56;
    int controlWidth = 232;
    int swatchWidth = 64;
    int gap = 8;
    int buttonWidth = 100;
    int buttonHeight = 30;
    int bottom = 14;
};
inline constexpr PropertiesLayout kPropertiesLayout{};

class PropertiesWindow : public WindowBase<PropertiesWindow> {
public:
    static constexpr const char* kClassName = "Lumivane.PropertiesWindow";
    static constexpr const char* kResetCaption = "恢复默认";

    // Shows the window of catalogRoot\folder and returns when it has closed. While it
    // is open, blockedWindow takes no input.
    static void ShowModal(WallpaperBrowsers& web, HWND blockedWindow, toolkit::Argb skinColour,
                          const toolkit::MenuLook& menuLook, const std::string& catalogRoot, const std::string& folder);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Row {
        const UserProperty* property = nullptr;
        int lines = 1;
        bool shown = true;
        toolkit::Label label;
        toolkit::Slider slider;
        toolkit::Label sliderValue;
        toolkit::OptionBox box;
        toolkit::PushButton button;  // a colour swatch or a list's choice
        toolkit::EditBox edit;
        toolkit::Label readOnly;
    };

    bool Create(HWND blockedWindow, toolkit::Argb skinColour);
    void CreateRow(Row& row);
    void RunUntilClosed();
    bool HandleKey(const MSG& msg);
    void Relayout();
    void ShowValue(Row& row);
    void Change(Row& row, const nlohmann::json& value);
    void ResetToDefaults();
    void PickColour(Row& row);
    void OpenChoices(Row& row);
    void StepChoice(Row& row, int by);
    int ChoiceOf(const Row& row) const;
    double SliderValue(const Row& row, int position) const;
    int SliderPositionOf(const Row& row, double value) const;
    bool FolderIsThere() const;
    int Px(int logical) const;

    WallpaperBrowsers* web_ = nullptr;  // the pages that hear each change
    std::string catalogRoot_, folder_;
    toolkit::MenuLook menuLook_;
    WallpaperSettingsModel model_;
    std::map<std::string, nlohmann::json> values_;
    nlohmann::json saved_ = nlohmann::json::object();
    std::vector<std::unique_ptr<Row>> rows_;
    toolkit::SkinWindow skin_;
    toolkit::PushButton resetButton_;
    toolkit::PopupMenu choices_;
    Row* choosingRow_ = nullptr;
};

}  // namespace lv::panel
