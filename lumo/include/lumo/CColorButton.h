#pragma once
#include "lumo/MControlFont.h"
#include "lumo/MPanel.h"

#include <string>

namespace Lumo {

// Colour swatch. A press checks it and unchecks the visible, enabled colour buttons of
// the same group name beside it; the check stays set when the press is released.
class CColorButton : public MControlFont {
public:
    static constexpr COLORREF kBorderLight = 0xEBEBEB;
    static constexpr COLORREF kBorderDark = 0x050505;
    static constexpr ARGB kHotRing = 0xFFF5F5F5;
    static constexpr ARGB kDisabledRing = 0xFF808080;

    CColorButton(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"ColorButton"; }

    void SetColor(DWORD color);
    DWORD GetColor() const { return m_color; }
    // Ignored while disabled; returns the check.
    int SetCheck(int check);
    int GetCheck() const { return m_check; }
    // Stores the check and redraws, without the group rule.
    void SetControlCheck(int check);
    void SetGroupName(const wchar_t* name) { m_group = name ? name : L""; }
    const std::wstring& GetGroupName() const { return m_group; }
    void SetVisibleBorder(bool visible);
    void ResetGroupCheck();
    int GetState() const { return m_state; }

    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

protected:
    void SetState(int state);

    int m_state = 0;
    COLORREF m_color = 0xFFFFFF;
    int m_check = 0;
    bool m_border = false;
    std::wstring m_group;
};

// A row of colour buttons (group "clr_palette_group"); choosing one reports
// MN_COLORCHANGED with wParam its index and lParam its colour.
class CColorSelect : public MPanel {
public:
    static constexpr int kColors = 8;
    static constexpr int kGap = 6;
    static constexpr UINT kFirstButtonId = 100;

    CColorSelect(MObject* parent, UINT id, Rect rect, int visible = 1);

    void SetColorIndex(int index, COLORREF color);
    void SetSelectColor(COLORREF color);
    COLORREF GetSelectColor() const { return m_selected; }
    CColorButton* GetButton(int index) const;

    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    void SetControlRect(Rect rect) override;

protected:
    void Layout();
    CColorButton* m_buttons[kColors] = {};
    COLORREF m_selected = 0x0000FF;
};

} // namespace Lumo
