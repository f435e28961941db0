// The toolkit gallery: shows every control in its states. Window and control places are
// fixed so screenshot tests can check pixels at known points; see GalleryLayout.h.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "GalleryLayout.h"
#include "GalleryResources.h"
#include "base/FileBytes.h"
#include "base/GdiPlus.h"
#include "base/Window.h"
#include "toolkit/Toolkit.h"

namespace {
using namespace lv::toolkit;
namespace layout = lv::gallery;

// A file that can't be read and an empty file both come back as an empty string, so a caller needs
// one empty() test for either case.
std::string ReadWholeFile(const std::string& path) { return lv::ReadFilePrefix(path, SIZE_MAX).value_or(""); }

// Bytes of a 24-bit BMP file: a diagonal two-colour gradient with soft circles, so the
// previews look like pictures rather than flat tiles.
std::string PreviewBmp(int width, int height, COLORREF from, COLORREF to) {
    // BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets a
    // stride of 16; the 480-pixel previews need 1440 and get no padding.
    int stride = (width * 3 + 3) & ~3;
    // The file and info headers take 14 + 40 = 54 bytes. Zero-filling matters: header fields that
    // aren't written below stay 0, which among other things marks the pixels as uncompressed, and
    // row padding stays 0 too.
    std::string bytes(54 + static_cast<size_t>(stride) * height, '\0');
    // BMP fields are little-endian, so the lowest byte goes first. The size of a 480 x 270
    // preview, 388854 (0x5EEF6), is stored as F6 EE 05 00.
    auto put32 = [&](size_t at, unsigned v) { for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i)); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<unsigned>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<unsigned>(width));
    // A positive height means the rows are stored bottom-up, so y = 0 in the loop is the lowest
    // row of the picture and the gradient starts at the bottom-left corner.
    put32(22, static_cast<unsigned>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Averages the two relative positions, so t starts at 0 and stays below 1 in the
            // opposite corner.
            double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            double glow = 0.5 + 0.5 * std::sin(x * 0.05) * std::cos(y * 0.07);
            auto channel = [&](int a, int b) {
                // Only the upper end needs a clamp: the blend lies between a and b, and the glow
                // adds 0 to 40. An end value of 250 could otherwise pass 255 and wrap to a dark
                // byte. At x = y = 0, glow is 0.5, so a red of 30 becomes 50.
                return static_cast<char>(static_cast<unsigned char>(std::min(255.0, a + (b - a) * t + 40 * glow)));
            };
            size_t at = 54 + static_cast<size_t>(y) * stride + x * 3;
            // Pixels in a 24-bit BMP are stored blue, green, red, the reverse of the RGB macro's
            // argument order.
            bytes[at] = channel(GetBValue(from), GetBValue(to));
            bytes[at + 1] = channel(GetGValue(from), GetGValue(to));
            bytes[at + 2] = channel(GetRValue(from), GetRValue(to));
        }
    }
    return bytes;
}

// A plain top-level window holding a skin; used for the main gallery and the fade samples.
class SkinnedFrame : public lv::WindowBase<SkinnedFrame> {
public:
    bool Create(const char* caption, RECT bounds, HWND owner) {
        lv::RegisterWindowClassOnce("Lumivane.GalleryFrame", StaticProcedure);
        CreateWindowExA(0, "Lumivane.GalleryFrame", caption, WS_POPUP | WS_CLIPCHILDREN, bounds.left, bounds.top,
                        bounds.right - bounds.left, bounds.bottom - bounds.top, owner, nullptr,
                        GetModuleHandleA(nullptr), this);
        // The handle returned by CreateWindowExA is not used; success is read from hwnd_, the
        // member that the rest of the class works with.
        return hwnd_ != nullptr;
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        // WM_CLOSE never reaches the default procedure, which would destroy the window. The frame
        // either ends the message loop or is merely hidden, so its handle and the controls inside
        // it stay valid.
        if (message == WM_CLOSE) {
            if (quitOnClose) PostQuitMessage(0);
            else ShowWindow(hwnd_, SW_HIDE);
            return 0;
        }
        return DefaultProcedure(message, wParam, lParam);
    }
    // Set only for the main gallery frame; closing a fade sample leaves the program running.
    bool quitOnClose = false;
};

// A plain window of one colour: the known ground behind the fade samples.
class Backdrop : public lv::WindowBase<Backdrop> {
public:
    bool Create(RECT bounds, COLORREF colour, HWND owner) {
        // Stored before the window exists, so that the first WM_PAINT already finds the right
        // colour.
        colour_ = colour;
        lv::RegisterWindowClassOnce("Lumivane.GalleryBackdrop", StaticProcedure);
        CreateWindowExA(0, "Lumivane.GalleryBackdrop", layout::kBackdropName, WS_POPUP, bounds.left, bounds.top,
                        bounds.right - bounds.left, bounds.bottom - bounds.top, owner, nullptr,
                        GetModuleHandleA(nullptr), this);
        return hwnd_ != nullptr;
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_PAINT) {
            lv::PaintScope paint(hwnd_);
            RECT client{};
            GetClientRect(hwnd_, &client);
            lv::UniqueBrush brush(CreateSolidBrush(colour_));
            FillRect(paint.dc(), &client, brush.get());
            return 0;
        }
        return DefaultProcedure(message, wParam, lParam);
    }

private:
    COLORREF colour_ = 0;
};

// Holds the controls as plain members. Build hands out callbacks that capture this, so the object
// must neither move nor die while its windows can still send messages.
struct Gallery {
    SkinnedFrame frame;
    SkinWindow skin;
    ImageList images;
    GroupBox buttons, inputs, fonts;
    PushButton plain, primary;
    OptionBox ticked, unticked;
    ModeButton modeOn, modeOff;
    Slider low, high;
    EditBox edit, editHighlighted;
    Label volumeLabel, bigLabel, smallLabel;
    ListBox list;
    IconList icons;
    PictureBox picture;
    ColourPicker picker;
    Timer clock;
    PopupMenu menu;
    Label status;

    Backdrop backdrop;
    SkinnedFrame opaqueFrame, fadedFrame;
    SkinWindow opaqueSkin, fadedSkin;

    // Builds from the outside in, because each control needs its parent's handle: frame, skin,
    // group boxes, then the controls inside them. An empty gifPath selects a generated picture.
    void Build(const std::string& gifPath, bool openMenu) {
        lv::StartGdiPlus();
        frame.quitOnClose = true;
        frame.Create("Lumivane toolkit gallery", layout::kFrame, nullptr);
        HWND f = frame.hwnd();
        skin.Create(f, "窗口EX1", "Lumivane 控件库");
        skin.SetColour(layout::kSkinColour);
        HWND body = skin.hwnd();

        images.Clear();
        int check = images.PictureAt(images.Add(lv::ResourceBytes(IDR_CHECKMARK_PNG)));
        const COLORREF palette[][2] = {{RGB(30, 60, 160), RGB(200, 80, 160)}, {RGB(10, 120, 110), RGB(240, 200, 90)},
                                       {RGB(120, 30, 40), RGB(250, 150, 60)}, {RGB(40, 40, 70), RGB(90, 170, 250)},
                                       {RGB(60, 110, 40), RGB(230, 240, 160)}, {RGB(90, 40, 140), RGB(40, 200, 220)}};
        std::vector<int> previews;
        for (auto& colours : palette) previews.push_back(images.PictureAt(images.Add(PreviewBmp(480, 270, colours[0], colours[1]))));
        // Bytes that are no picture at all, kept for the seventh icon item to show how a picture
        // that can't be decoded looks.
        int broken = images.PictureAt(images.Add("not an image"));

        buttons.Create(body, "分组框EX3", 8, 44, 180, 200, "按钮与选项");
        // Positions of controls in a group box are relative to that box, not to the skin, so
        // moving the box takes them along.
        plain.Create(buttons.hwnd(), "按钮2", 10, 28, 75, 32, "刷新目录");
        primary.Create(buttons.hwnd(), "按钮1", 92, 28, 75, 32, "暂停");
        primary.SetPrimary(true);
        ticked.Create(buttons.hwnd(), "选择框1", 10, 70, 150, 24, "开机自动启动");
        ticked.SetChecked(true);
        unticked.Create(buttons.hwnd(), "选择框2", 10, 98, 150, 24, "自动更换壁纸");
        modeOn.Create(buttons.hwnd(), "单选框EX1", 10, 130, 150, 24, "动态壁纸");
        modeOn.SetChecked(true);
        modeOff.Create(buttons.hwnd(), "单选框EX2", 10, 158, 150, 24, "微动态壁纸");

        inputs.Create(body, "分组框EX1", 8, 252, 180, 170, "滑块与输入");
        volumeLabel.Create(inputs.hwnd(), "标签EX3", 8, 28, 48, 26, "音量：");
        low.Create(inputs.hwnd(), "音量", 52, 28, 118, 26);
        low.SetPosition(35);
        high.Create(inputs.hwnd(), "滑块2", 52, 58, 118, 26);
        high.SetPosition(80);
        edit.Create(inputs.hwnd(), "编辑框EX1", 10, 92, 60, 26, "10");
        editHighlighted.Create(inputs.hwnd(), "编辑框EX2", 80, 92, 90, 26, "高亮");
        editHighlighted.SetHighlighted(true);
        status.Create(inputs.hwnd(), "标签状态", 10, 126, 160, 30, "就绪");

        fonts.Create(body, "分组框EX2", 8, 430, 180, 110, "字体");
        bigLabel.Create(fonts.hwnd(), "标签EX1", 10, 26, 160, 30, "宋体 12 号字");
        bigLabel.SetFont(Font::SimSun(12));
        smallLabel.Create(fonts.hwnd(), "标签EX4", 10, 60, 160, 30, "默认字号 Default");
        smallLabel.SetFont(Font::SimSun());

        list.Create(body, "超级列表框1", layout::kListLeft, layout::kListTop, 220, 496);
        const char* names[] = {"海边日落.mp4", "城市夜景.mkv", "雨天窗台.avi", "森林晨雾.mov", "星空延时.wmv",
                               "极光.webm", "樱花.mp4", "雪山.flv", "沙漠公路.ts", "蓝色海洋.mpg"};
        for (const char* name : names) list.AddItem(name);
        list.SetItemIcon(1, check);
        list.SetSelection(layout::kSelectedItem);

        icons.Create(body, "图标列表框EX1", 412, 44, 520, 496);
        // Items are built from three elements, addressed below by the order of these calls: 1 is
        // the picture, 2 the title, 3 the folder text, whose element has no size. The fonts come
        // from the two labels, so those must have theirs set first.
        icons.AddElement(5, 5, 5, 150, 150, false);
        icons.AddElement(0, 5, 130, 150, 40, false, 3, bigLabel.font(), RGB(128, 128, 128));
        icons.AddElement(0, 0, 0, 0, 0, false, 3, smallLabel.font());
        const char* titles[] = {"霓虹", "潮汐", "余晖", "深空", "青原", "幻彩", "无图"};
        for (int i = 0; i < 7; ++i) {
            int item = icons.AddItem();
            // There are six previews for seven titles; the test on i keeps the index in range and
            // gives the last item the broken picture.
            icons.SetItemPicture(item, 1, i < 6 ? previews[static_cast<size_t>(i)] : broken, true);
            icons.SetItemText(item, 2, titles[i], true);
            icons.SetItemText(item, 3, "folder" + std::to_string(item), true);
        }
        icons.Select(2);
        icons.Refresh();

        picture.Create(body, "图片框EX1", 942, 44, 300, 220);
        std::string gif = gifPath.empty() ? std::string() : ReadWholeFile(gifPath);
        // Falls back to a generated picture both when no path was given and when the file gave no
        // bytes.
        picture.SetPicture(gif.empty() ? PreviewBmp(400, 400, RGB(20, 20, 30), RGB(60, 120, 230)) : gif);

        picker.Create(body, "选色板EX1", 942, 276, 300, 180);
        picker.SetColour(0xFF3A7BD5);
        // Attached after SetColour, so setting the picker's starting colour does not run this
        // handler and replace the skin colour chosen above.
        picker.onColourChanged = [this](Argb colour) { skin.SetColour(colour); };

        clock.Create(body, "时钟1", 1000);

        MenuLook look;
        look.skin = lv::ResourceBytes(IDR_MENU_SKIN);
        menu.Create(look, [this](int item, int code) {
            // Other menu codes are ignored; only a chosen item changes the status text.
            if (code == PopupMenu::kItemChosen) status.SetCaption("菜单项 " + std::to_string(item));
        });
        menu.AddItem("渐变皮肤");
        menu.AddItem("黑色皮肤");
        menu.AddItem("使用其他颜色");
        menu.SetItemIcon(2, check);
        skin.onTitleButton = [this](int) { menu.PopUp(frame.hwnd()); };
        // Attached after the initial SetSelection, so that call leaves the starting status text in
        // place.
        list.onItemSelected = [this](int item) { status.SetCaption("选中 " + std::to_string(item)); };

        ShowWindow(f, SW_SHOW);

        // Fade samples over a ground of one known colour.
        backdrop.Create(layout::kBackdrop, layout::kBackdropColour, nullptr);
        // SW_SHOWNA shows the window without activating it, so the gallery shown just before is
        // not deactivated. The samples below are shown the same way.
        ShowWindow(backdrop.hwnd(), SW_SHOWNA);
        // The backdrop owns both sample frames. Windows keeps an owned window above its owner, so
        // the known colour stays behind the samples.
        opaqueFrame.Create("opaque sample", layout::kOpaqueSample, backdrop.hwnd());
        opaqueSkin.Create(opaqueFrame.hwnd(), layout::kOpaqueName, "不透明");
        opaqueSkin.SetColour(layout::kSampleColour);
        opaqueSkin.SetOpacity(255);
        fadedFrame.Create("faded sample", layout::kFadedSample, backdrop.hwnd());
        fadedSkin.Create(fadedFrame.hwnd(), layout::kFadedName, "半透明");
        fadedSkin.SetColour(layout::kSampleColour);
        // Both samples share one colour and differ in opacity; 128 of 255 is about half.
        fadedSkin.SetOpacity(128);
        ShowWindow(opaqueFrame.hwnd(), SW_SHOWNA);
        ShowWindow(fadedFrame.hwnd(), SW_SHOWNA);

        // Comes last, when all the other windows have been shown, and uses a fixed point so the
        // menu's place is known.
        if (openMenu) menu.PopUpAt(layout::kMenuAt.x, layout::kMenuAt.y, f);
    }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    std::string arguments = commandLine ? commandLine : "";
    bool openMenu = arguments.find("--open-menu") != std::string::npos;
    std::string gif;
    size_t at = arguments.find("--gif=");
    if (at != std::string::npos) {
        // Skips the six characters of "--gif=" and then cuts at the next space: "--gif=a.gif
        // --open-menu" yields "a.gif", and the order of the two options doesn't matter.
        gif = arguments.substr(at + 6);
        size_t end = gif.find(' ');
        if (end != std::string::npos) gif.resize(end);
    }
    // Static, so the controls and the callbacks pointing at them outlive the message loop.
    static Gallery gallery;
    gallery.Build(gif, openMenu);
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT and -1 on an error; testing for more than 0 ends the loop
    // in both cases.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
