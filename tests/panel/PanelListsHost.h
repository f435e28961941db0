#pragma once
// A window of the panel's size for the library lists, with the two labels that hold the
// catalog's fonts ("标签EX1", "标签EX4") at their places on it.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/Window.h"
#include "toolkit/Font.h"
#include "toolkit/Label.h"

namespace lvtest {

class PanelListsHost : public ::testing::Test {
protected:
    PanelListsHost(int x, int y, DWORD extendedStyle) : x_(x), y_(y), extendedStyle_(extendedStyle) {}

    void SetUp() override {
        lv::RegisterWindowClassOnce("LvPanelListsHost", DefWindowProcA, 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        host_ = CreateWindowExA(extendedStyle_, "LvPanelListsHost", "panel lists", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                x_, y_, 1107, 656, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        ASSERT_TRUE(titleFont_.Create(host_, "标签EX1", 40, 424, 72, 72));
        titleFont_.SetFont(lv::toolkit::Font::SimSun(12));
        ASSERT_TRUE(nameFont_.Create(host_, "标签EX4", 40, 544, 72, 56));
        nameFont_.SetFont(lv::toolkit::Font::SimSun());
    }

    void TearDown() override {
        if (host_) DestroyWindow(host_);
    }

    HWND host_ = nullptr;
    lv::toolkit::Label titleFont_;
    lv::toolkit::Label nameFont_;

private:
    int x_, y_;
    DWORD extendedStyle_;
};

}  // namespace lvtest
