#pragma once
#include "lumo/Canvas.h"
#include "lumo/Types.h"

#include <memory>
#include <string>

namespace Lumo {

class MControl;
class MWindow;
class PlatformWindow;
class Image;

// Which side of the bubble its arrow sits on; the arrow's tip touches the given point.
enum AIRBLADDER_TYPE : int { AIRBLADDER_LEFT = 0, AIRBLADDER_RIGHT = 1, AIRBLADDER_TOP = 2 };

// The hint bubble of a window: a small floating window that never takes the focus, with
// a skinned background ("img_airbladder_bk.png", a nine-grid) and an arrow image per side
// ("img_airbladder_left.png", "img_airbladder_right.png", "img_airbladder_top.png").
class MAirBladder {
public:
    static constexpr int kMaxTextWidth = 240;
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 7;
    static constexpr int kArrow = 7;
    static constexpr int kBorder = 8;

    explicit MAirBladder(MWindow& owner);
    ~MAirBladder();
    MAirBladder(const MAirBladder&) = delete;
    MAirBladder& operator=(const MAirBladder&) = delete;

    // Shows text with the arrow at a screen point; an empty or null text hides the bubble.
    void SetAirBladderMsg(const wchar_t* text, Point screenPoint, AIRBLADDER_TYPE type);
    void Hide();

    bool IsShown() const { return m_shown; }
    const std::wstring& GetText() const { return m_text; }
    Rect GetScreenRect() const { return m_screen; }
    AIRBLADDER_TYPE GetType() const { return m_type; }
    const Canvas* GetPicture() const { return m_picture.get(); }

    // The bubble's picture for a text; the arrow is part of it.
    std::unique_ptr<Canvas> Render(const std::wstring& text, AIRBLADDER_TYPE type);
    // Screen rectangle of a bubble of this size whose arrow tip lies at point.
    static Rect Place(Size bubble, Point point, AIRBLADDER_TYPE type);

    // The bubble of the window a control lives in (null outside a dialog).
    static MAirBladder* ForControl(const MControl* control);

private:
    void LoadImages();

    MWindow& m_owner;
    std::unique_ptr<PlatformWindow> m_window;
    std::unique_ptr<Canvas> m_picture;
    std::unique_ptr<Image> m_back;
    std::unique_ptr<Image> m_arrows[3];
    bool m_imagesLoaded = false;
    std::wstring m_text;
    Rect m_screen;
    AIRBLADDER_TYPE m_type = AIRBLADDER_LEFT;
    bool m_shown = false;
};

} // namespace Lumo
