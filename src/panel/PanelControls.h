#pragma once
// MainWindow's controls, by their control names. MainWindow creates them at their
// places; the panel's units work on them.
#include <windows.h>

#include "toolkit/Buttons.h"
#include "toolkit/EditBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/IconList.h"
#include "toolkit/Label.h"
#include "toolkit/ListBox.h"
#include "toolkit/SkinWindow.h"
#include "toolkit/Slider.h"
#include "toolkit/Timer.h"

namespace lv::panel {

struct PanelControls {
    HWND window = nullptr;                    // MainWindow
    toolkit::SkinWindow skin;                 // "窗口EX1"
    toolkit::GroupBox videoGroup;             // "分组框EX3"
    toolkit::Label volumeLabel;               // "标签EX3"
    toolkit::Slider volume;                   // "音量"
    toolkit::OptionBox autorunBox;            // "选择框1"
    toolkit::PushButton pauseButton;          // "按钮1"
    toolkit::PushButton refreshButton;        // "按钮2"
    toolkit::GroupBox kindGroup;              // "分组框EX1"
    toolkit::ModeButton videoModeButton;      // "单选框EX1"
    toolkit::ModeButton webModeButton;        // "单选框EX2"
    toolkit::PushButton changeButton;         // "按钮3"
    toolkit::GroupBox rotationGroup;          // "分组框EX2"
    toolkit::OptionBox rotationBox;           // "选择框2"
    toolkit::Label intervalLabel;             // "标签EX2"
    toolkit::EditBox intervalBox;             // "编辑框EX1"
    toolkit::ListBox videoList;               // "超级列表框1"
    toolkit::IconList webList;                // "图标列表框EX1"
    toolkit::Label titleFontHolder;           // "标签EX1"
    toolkit::Label folderNameFontHolder;      // "标签EX4"
    toolkit::Timer rotationTimer;             // "时钟1"
    toolkit::Timer gradientTimer;             // "时钟2"
    toolkit::Timer fadeTimer;                 // "时钟3"
};

}  // namespace lv::panel
