#pragma once
#include "lumo/MControlFont.h"

#include <string>

namespace Lumo {

// Check states: the unchecked frames 0..3, the checked ones 4..7 of an 8-frame strip.
enum CheckState {
    CHECK_NORMAL = 0,
    CHECK_HOVER = 1,
    CHECK_PRESSED = 2,
    CHECK_DISABLED = 3,
    CHECK_CHECKED = 4,
    CHECK_CHECKED_HOVER = 5,
    CHECK_CHECKED_PRESSED = 6,
    CHECK_CHECKED_DISABLED = 7,
};

// Check box with a title: the box is the strip frame of its state at natural size at the
// left, the title 8 pixels to its right. A click toggles it (MN_CLICK); Space while it
// has the focus toggles it too (MN_CHECK with the new check).
class CCheckButton : public MControlFont {
public:
    static constexpr int kTitleGap = 8;
    static constexpr ARGB kDisabledText = 0xFE808080;

    CCheckButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    // Ignored while disabled; returns the (possibly unchanged) check. Sends nothing.
    virtual int SetCheck(int check);
    int GetCheck() const { return m_check; }
    int GetState() const { return m_state; }

    void DrawControl(Canvas& dc, Rect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;

protected:
    // A click inside after a press inside.
    virtual void OnClick();
    // Space while focused.
    virtual void OnSpace();
    int Resting(bool hover) const { return (m_check ? CHECK_CHECKED : CHECK_NORMAL) + (hover ? 1 : 0); }
    void SetState(int state);

    int m_state = CHECK_NORMAL;
    int m_check = 0;
    int m_pressedInside = 0;
    int m_focusFlag = 0;
};

// Radio button: checked by a click (never cleared by one); checking it unchecks the
// radio buttons of the same group name beside it in the same owner.
class CRadioButton : public CCheckButton {
public:
    CRadioButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"RadioButton"; }

    void SetGroupName(const wchar_t* name) { m_group = name ? name : L""; }
    const std::wstring& GetGroupName() const { return m_group; }
    int SetCheck(int check) override;
    // Stores and redraws without the group rule and whatever the enabled flag.
    void SetControlCheck(int check);
    // Unchecks the other radio buttons of the group among the owner's controls.
    void ResetGroupCheck();

protected:
    void OnClick() override;
    void OnSpace() override;

protected:
    std::wstring m_group;
};

// On/off switch: two strips (off, on), a click inside after a press inside toggles it
// and reports MN_CLICK with lParam the new state.
class CSwitchButton : public MControlFont {
public:
    CSwitchButton(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    int SetImage(const wchar_t* offImage, const wchar_t* onImage, int frames);
    using MControlFont::SetImage;
    void SetCheck(int check);
    int GetCheck() const { return m_check; }

    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

protected:
    void SetState(int state);
    const ImgResInfo* m_on = nullptr;
    int m_check = 0;
    int m_state = 0;
};

} // namespace Lumo
