#pragma once
// The control panel's events, one handler per control and event. Each does its work at
// once and writes the setting it changes straight away. Skins and rotation have units
// of their own (Skins.h, Rotation.h).
#include "panel/Panel.h"
#include "panel/VolumeSaver.h"

namespace lv::panel {

// Attaches every handler below (and the rotation's and skins' control events) to its
// control.
void BindPanelEvents(Panel& panel, VolumeSaver& volumeSaver);

void OnVideoListDoubleClick(Panel& panel);
void OnVideoListItemSelected(Panel& panel);
void OnWebListItemClicked(Panel& panel, int item);
void OnWebListItemRightClicked(Panel& panel, int item);
// FolderMenu's callback: acts on item 1 chosen only.
void OnFolderMenuItem(Panel& panel, int item, int code);
void OnPauseButtonClick(Panel& panel);
void OnRefreshButtonClick(Panel& panel);
void OnVideoModeButtonClick(Panel& panel);
void OnWebModeButtonClick(Panel& panel);
void OnAutorunBoxClick(Panel& panel);

}  // namespace lv::panel
