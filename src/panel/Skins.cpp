/*
 * Applies, saves and restores the panel's skin: a running gradient, black or a colour the user
 * picks. A menu choice sets the gradient timer, moves the tick and writes the settings that
 * RestoreSkin reads at start-up.
 */
#include "panel/Skins.h"

#include <string>

#include "panel/ColorWindow.h"
#include "settings/Settings.h"

namespace lv::panel {
namespace {

void SetSkinColour(Panel& panel, toolkit::Argb colour) { panel.controls.skin.SetColour(colour); }

// The chosen item shows the tick, the other two none.
void TickSkinItem(Panel& panel, int chosen) {
    // The item constants must stay consecutive and match the order in AddSkinMenuItems.
    for (int item = kGradientSkin; item <= kOwnColourSkin; ++item) {
        panel.skinMenu.SetItemIcon(item, item == chosen ? panel.checkMarkPicture : 0);
    }
}

void ChooseGradient(Panel& panel) {
    panel.controls.gradientTimer.SetPeriod(kGradientPeriodMs);
    TickSkinItem(panel, kGradientSkin);
    WriteSetting("皮肤", "1");
}

void ChooseBlack(Panel& panel) {
    // The timer stops first; a further tick would paint the gradient over the black.
    panel.controls.gradientTimer.SetPeriod(0);
    SetSkinColour(panel, kOpaqueBlack);
    TickSkinItem(panel, kBlackSkin);
    WriteSetting("皮肤", "2");
}

void ChooseOwnColour(Panel& panel) {
    panel.controls.gradientTimer.SetPeriod(0);
    TickSkinItem(panel, kOwnColourSkin);
    // Each pick shows on the panel at once; the last one showing is saved.
    ColorWindow::ShowModal(panel.controls.window, panel.controls.skin.firstColour(),
                           [&panel](toolkit::Argb colour) { SetSkinColour(panel, colour); });
    WriteSetting("皮肤", "3");
    // Saves whatever colour the skin shows on closing, so leaving without a pick stores the colour
    // it already had.
    WriteSetting("颜色", SkinColourText(panel.controls.skin.firstColour()).c_str());
}

}  // namespace

void AddSkinMenuItems(toolkit::PopupMenu& skinMenu) {
    skinMenu.AddItem("渐变皮肤");
    skinMenu.AddItem("黑色皮肤");
    skinMenu.AddItem("使用其他颜色");
}

// The colour is written as a signed number: 0xFF000000 becomes "-16777216", and RestoreSkin casts
// it back.
std::string SkinColourText(toolkit::Argb colour) { return std::to_string(static_cast<int>(colour)); }

void RestoreSkin(Panel& panel) {
    // Three separate reads, as the key is stored: the third one falls back to "1".
    if (ReadSetting("皮肤", "2") == "1") {
        TickSkinItem(panel, kGradientSkin);
        panel.controls.gradientTimer.SetPeriod(kGradientPeriodMs);
    }
    if (ReadSetting("皮肤", "2") == "2") {
        TickSkinItem(panel, kBlackSkin);
        SetSkinColour(panel, kOpaqueBlack);
    }
    // With nothing stored, the reads above give "2" and select black, while this one gives "1" and
    // matches nothing.
    if (ReadSetting("皮肤", "1") == "3") {
        TickSkinItem(panel, kOwnColourSkin);
        SetSkinColour(panel, static_cast<toolkit::Argb>(LeadingInteger(ReadSetting("颜色"))));
    }
}

void OnSkinButton(Panel& panel, int button) {
    if (button == toolkit::SkinWindow::kSkinButton) panel.skinMenu.PopUp(panel.controls.window);
}

void OnSkinMenuItem(Panel& panel, int item, int code) {
    if (code != toolkit::PopupMenu::kItemChosen) return;
    switch (item) {
    case kGradientSkin: ChooseGradient(panel); break;
    case kBlackSkin: ChooseBlack(panel); break;
    case kOwnColourSkin: ChooseOwnColour(panel); break;
    }
}

// Runs only while the gradient skin has given the timer a period; the position is kept in
// panel.gradient between ticks.
void OnGradientTick(Panel& panel) { SetSkinColour(panel, GradientStep(panel.gradient)); }

}  // namespace lv::panel
