#pragma once
// Window input for the key page's tests: presses, wheel notches and choosing a row of a combo box.
#include "TestDialog.h"

#include "keys/PagePrompts.h"
#include "lumo/MComboBox.h"
#include "lumo/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keypagetest {
using namespace Lumo;
using LumoTest::At;

inline void Press(HWND h, Point p, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
{
    SendMessageW(h, WM_MOUSEMOVE, 0, At(p.x, p.y));
    SendMessageW(h, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, At(p.x, p.y));
    SendMessageW(h, up, 0, At(p.x, p.y));
}

inline Point Centre(Rect r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Opens the combo box's drop-down with a press, scrolls the row into view and presses it.
inline void ChooseRow(HWND window, MComboBox& combo, int row)
{
    Press(window, Centre(combo.GetRect()));
    ASSERT_TRUE(combo.IsDropped());
    CComboBoxWnd* drop = combo.GetDropDown();
    ASSERT_NE(drop, nullptr);
    const HWND dropHwnd = drop->GetSafeHwnd();
    const int first = row < MComboBox::kMaxRows ? 0 : row - MComboBox::kMaxRows + 1;
    const Rect list = drop->GetList()->GetRect();
    const Point over = drop->ClientToScreen(Centre(list)); // the wheel comes in screen coordinates
    for (int i = 0; i < first; ++i)
        SendMessageW(dropHwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), At(over.x, over.y));
    Press(dropHwnd, Point(list.left + 20, list.top + CComboBoxList::kRowHeight * (row - first) + 10));
    PumpMessages();
}

// The prompts as a recording: every message box with its answer.
class RecordedPrompts : public keystead::keys::PagePrompts {
public:
    struct Shown {
        std::wstring message;
        std::wstring caption;
        int style;
        bool system;
    };
    std::vector<Shown> shown;
    int answer = 1;

    int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) override
    {
        shown.push_back({message, caption, style, false});
        return answer;
    }
    void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) override
    {
        shown.push_back({message, caption, 0, true});
    }
};

} // namespace keypagetest
