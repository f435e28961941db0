#pragma once
// A hue/saturation/value field: a saturation-value square, a hue strip and a preview
// with the colour's hex text. Every change the user makes raises onColourChanged with
// the opaque ARGB colour; SetColour raises nothing.
#include <functional>
#include <memory>
#include <string_view>

#include "toolkit/Control.h"

namespace lv::picture {
struct Dib;
}

namespace lv::toolkit {

struct Hsv {
    double hue = 0;         // 0..360
    double saturation = 0;  // 0..1
    double value = 0;       // 0..1
};
Argb HsvToArgb(const Hsv& hsv);
Hsv ArgbToHsv(Argb colour);

class ColourPicker : public Control<ColourPicker> {
public:
    static constexpr const char* kClassName = "Lumivane.ColourPicker";

    ColourPicker();
    ~ColourPicker();

    bool Create(HWND parent, std::string_view name, int x, int y, int width, int height);
    Argb colour() const { return colour_; }
    void SetColour(Argb colour);

    std::function<void(Argb colour)> onColourChanged;

    // Layout in client device pixels, for input and tests.
    RECT FieldRect() const;
    RECT HueRect() const;
    RECT PreviewRect() const;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    enum class Drag { None, Field, Hue };
    void OnPaint();
    void TrackTo(POINT point);
    void ChangeByUser(const Hsv& hsv);
    void RenderField();

    Hsv hsv_;
    Argb colour_ = 0xFF000000;
    Drag drag_ = Drag::None;
    std::unique_ptr<picture::Dib> field_;
    double fieldHue_ = -1;
};

}  // namespace lv::toolkit
