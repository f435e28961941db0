#pragma once
// Skins and colour themes: the skin button and SkinMenu, the gradient on "时钟2", plain
// black and a colour of the user's own from ColorWindow. The skin colour is the colour
// of the panel's skin "窗口EX1".
#include "panel/Panel.h"

namespace lv::panel {

enum SkinChoice { kGradientSkin = 1, kBlackSkin = 2, kOwnColourSkin = 3 };
constexpr int kGradientPeriodMs = 50;
constexpr toolkit::Argb kOpaqueBlack = 0xFF000000;

void AddSkinMenuItems(toolkit::PopupMenu& skinMenu);
// Start-up: the saved skin with its tick in SkinMenu.
void RestoreSkin(Panel& panel);

void OnSkinButton(Panel& panel, int button);
// SkinMenu's callback: acts on an item chosen only.
void OnSkinMenuItem(Panel& panel, int item, int code);
void OnGradientTick(Panel& panel);

// The skin colour as stored: the ARGB value as signed decimal text (opaque is negative).
std::string SkinColourText(toolkit::Argb colour);

}  // namespace lv::panel
