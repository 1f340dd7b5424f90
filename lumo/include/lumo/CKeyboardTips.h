#pragma once
#include "lumo/Canvas.h"
#include "lumo/Image.h"
#include "lumo/MWindow.h"

#include <memory>
#include <string>

namespace Lumo {

// The small tip window that stands centred above a key (or an icon button): three lines
// of text over a nine-grid background, shown with per-pixel alpha where the desktop can.
// It never takes the focus and sends nothing.
class CKeyboardTips : public MWindow {
public:
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 100;
    static constexpr int kBorder = 6;

    CKeyboardTips();
    ~CKeyboardTips() override;

    // Creates the tip as a pop-up of the owner window, titled "KeyboardTip Window".
    HWND CreateTip(HWND owner);

    // Stores the lines; when line 1 is not empty the window moves to stand centred above
    // the anchor (screen coordinates) and repaints. Nothing when all four are unchanged.
    int SetAirBladderMsg(const wchar_t* line1, const wchar_t* line2, const wchar_t* line3, Point anchor);
    int LoadBKImage(const std::wstring& path);
    int LoadBKImage(UINT resourceId, const std::wstring& type);
    void SetBackMode(int mode) { m_backMode = mode; }

    // Showing never activates the tip.
    void ShowWindow(int showCommand) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::wstring& GetLine(int index) const { return m_lines[index < 0 ? 0 : (index > 2 ? 2 : index)]; }
    Point GetAnchor() const { return m_anchor; }
    // The picture last put on the screen (null before the first paint).
    const Canvas* GetPicture() const { return m_picture.get(); }
    const std::wstring& GetFontFace() const { return m_face; }

    // The tip's picture for a size: background, then the three lines.
    std::unique_ptr<Canvas> Render(int width, int height) const;

private:
    void Paint();

    std::wstring m_lines[3];
    Point m_anchor{-1, -1};
    bool m_placed = false;
    std::unique_ptr<Image> m_back;
    int m_backMode = 1;
    std::wstring m_face;
    std::unique_ptr<Canvas> m_picture;
};

} // namespace Lumo
