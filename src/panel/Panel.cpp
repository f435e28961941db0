#include "panel/Panel.h"

#include "base/RunDirectory.h"
#include "base/Text.h"
#include "toolkit/Scale.h"

namespace lv::panel {
namespace {
constexpr const char kPauseCaption[] = "暂停";
}  // namespace

void SetPanelWidth(HWND window, int designWidth) {
    const toolkit::Scale scale = toolkit::Scale::Of(window);
    SetWindowPos(window, nullptr, 0, 0, scale.Px(designWidth), scale.Px(kPanelHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string VideoPathOf(const Panel& panel, int item) {
    return RunDirectory() + "\\dongtai\\" + panel.controls.videoList.ItemText(item);
}

int OpenVideo(Panel& panel, const std::string& path) {
    int result = panel.player.Open(path);  // shows the host when it plays
    if (result != 0) panel.controls.pauseButton.SetCaption(kPauseCaption);
    return result;
}

void UnmarkVideo(Panel& panel) {
    toolkit::ListBox& list = panel.controls.videoList;
    list.SetItemIcon(panel.markedVideoItem, 0);
    list.RedrawItem(panel.markedVideoItem);
}

void MarkVideo(Panel& panel, int item) {
    toolkit::ListBox& list = panel.controls.videoList;
    list.SetItemIcon(item, panel.checkMarkPicture);
    list.RedrawItem(item);
    panel.markedVideoItem = item;
}

void MarkCurrentVideo(Panel& panel) {
    const std::string& path = CurrentVideoPath();
    if (path.empty()) return;
    const std::string name(LastPiece(path, "\\"));
    toolkit::ListBox& list = panel.controls.videoList;
    for (int item = 1; item <= list.ItemCount(); ++item) {
        if (list.ItemText(item) != name) continue;
        list.SetSelection(item);
        MarkVideo(panel, item);
        return;
    }
}

void ApplyVideoLayout(Panel& panel) {
    SetPanelWidth(panel.controls.window, kVideoLayoutWidth);
    panel.controls.videoList.Move(170, 52);
    panel.controls.webList.Move(466, 52);
}

void ApplyWebLayout(Panel& panel) {
    SetPanelWidth(panel.controls.window, kWebLayoutWidth);
    panel.controls.videoList.Move(923, 52);
    panel.controls.webList.Move(170, 52);
}

}  // namespace lv::panel
