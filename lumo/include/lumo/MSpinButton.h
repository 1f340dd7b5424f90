#pragma once
#include "lumo/MPanel.h"

namespace Lumo {

class CImageButton;

// Number field with an up and a down button ("img_spin_up.png", "img_spin_down.png");
// the buttons, the wheel and the arrow keys step the value within its range and report
// MN_VALUECHANGED.
class MSpinButton : public MPanel {
public:
    static constexpr UINT kUpId = 11;
    static constexpr UINT kDownId = 12;
    static constexpr int kButtonWidth = 18;

    MSpinButton(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    void SetRange(int min, int max);
    // Clamped to the range; sends nothing.
    void SetCurValue(int value);
    int GetCurValue() const { return m_value; }
    // Most digits the field shows and takes.
    void SetLimitLength(int digits);

    void InitControl(PaintManager* manager) override;
    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlRect(Rect rect) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int OnControlScroll(int delta, UINT flags, Point pt) override;
    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;

protected:
    // Sets the value, kept within the range, and reports it when it changed. Wider than int: a
    // step or a typed digit past either end of int stops at the end, it never wraps.
    void Step(long long value);
    std::wstring ShownText() const;
    void LayoutButtons();

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_limit = 3;
    CImageButton* m_up = nullptr;
    CImageButton* m_down = nullptr;
};

// The same field, typed into: digits and Backspace edit the value while it has the focus.
class CSpinButton : public MSpinButton {
public:
    CSpinButton(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
};

} // namespace Lumo
