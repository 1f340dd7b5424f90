#pragma once
#include "lumo/MAirBladder.h"
#include "lumo/MControlFont.h"
#include "lumo/Notifications.h"

#include <chrono>

namespace Lumo {

// Button states: the frame of the cached strip a button shows.
enum ButtonState { BUTTON_NORMAL = 0, BUTTON_HOVER = 1, BUTTON_PRESSED = 2, BUTTON_DISABLED = 3 };

// Where an image button shows its hint bubble.
enum AIRBLADDER_MODE { AIRBLADDER_MODE_NONE = 0, AIRBLADDER_MODE_RIGHT = 1, AIRBLADDER_MODE_LEFT = 2 };

// Push button: a 4-frame skin strip (normal, hover, pressed, disabled) drawn as a
// nine-grid, a centred title and an optional icon. A press reports MN_LBUTTONDOWN, a
// release inside after the press MN_CLICK.
class MButton : public MControlFont {
public:
    static constexpr ARGB kDisabledText = 0xFF808080;
    static constexpr int kIconGap = 6;

    MButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~MButton() override;

    int SetIconImage(const wchar_t* path, int frames);
    void SetFrameSize(int size);
    // Where the title goes, relative to the button's top-left corner; empty: all of it.
    void SetTextRect(Rect rect);
    int GetState() const { return m_state; }

    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

protected:
    // Paints state cell `cell` of the face into cellRect of the cache.
    virtual void PaintCell(Canvas& cache, int cell, const Rect& cellRect);
    virtual void OnStateChanged() {}
    // Sends MN_CLICK; a few buttons act on the click first.
    virtual void OnClicked() { SendMessageW(MN_CLICK, 0, 0); }
    // The frame of the strip the face shows now.
    virtual int ShownCell() const { return m_enabled ? m_state : BUTTON_DISABLED; }
    void SetState(int state);
    Rect TextRect(const Rect& cellRect) const;
    void PaintTitle(Canvas& cache, int cell, const Rect& area, ARGB color) const;
    void PaintIcon(Canvas& cache, int cell, Point at) const;
    // Puts the window's hint bubble up with text, its arrow at a client point, or takes
    // it away again when this button put it up (show false).
    void ShowBubble(bool show, const std::wstring& text, Point clientPoint, AIRBLADDER_TYPE type);

    int m_state = BUTTON_NORMAL;
    const ImgResInfo* m_icon = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_frameSize = 10;
    Rect m_textRect;
    bool m_bubbleShown = false;
};

// Picture button without a title; an optional hint bubble with the tooltip text.
class CImageButton : public MButton {
public:
    CImageButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    void SetAlrBladderMode(AIRBLADDER_MODE mode) { m_bladderMode = mode; }
    AIRBLADDER_MODE GetAlrBladderMode() const { return m_bladderMode; }
    int OnControlSetCursor(UINT flags, Point pt) override;

protected:
    void PaintCell(Canvas& cache, int cell, const Rect& cellRect) override;
    void OnStateChanged() override;

private:
    AIRBLADDER_MODE m_bladderMode = AIRBLADDER_MODE_NONE;
};

// Text-only button: one text colour per state.
class CTextButton : public MButton {
public:
    CTextButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    void SetTextButtonColor(ARGB normal, ARGB hover, ARGB pressed, ARGB disabled);

protected:
    void PaintCell(Canvas& cache, int cell, const Rect& cellRect) override;

private:
    ARGB m_colors[4] = {0xFECCCCCC, 0xFEFEDB00, 0xFEA0A0A0, 0xFE808080};
};

// Icon above its title, with a check state shared in a group and an optional tip bubble.
class CIconButton : public MButton {
public:
    CIconButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"IconButton"; }

    void SetCheck(int check);
    int GetCheck() const { return m_check; }
    void SetGroupName(const wchar_t* name) { m_group = name ? name : L""; }
    const std::wstring& GetGroupName() const { return m_group; }
    void SetTips(const wchar_t* tips) { m_tips = tips ? tips : L""; }
    void SetShowTips(int show) { m_showTips = show; }

protected:
    void PaintCell(Canvas& cache, int cell, const Rect& cellRect) override;
    int ShownCell() const override;
    void OnStateChanged() override;
    void OnClicked() override;

private:
    int m_check = 0;
    std::wstring m_group;
    std::wstring m_tips;
    int m_showTips = 0;
};

// Counts ten seconds down after SetRun(1), showing "title(Ns)", then clicks itself.
class CTimerButton : public MButton {
public:
    static constexpr int kSeconds = 10;

    CTimerButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    // Ignored (returns the running flag) while disabled.
    int SetRun(int run);
    int IsRun() const { return m_run; }
    int GetSecondsLeft() const { return m_secondsLeft; }
    int OnControlTimer() override;

protected:
    void PaintCell(Canvas& cache, int cell, const Rect& cellRect) override;

private:
    int m_run = 0;
    int m_secondsLeft = kSeconds;
    std::chrono::steady_clock::time_point m_started;
};

// Help mark: while the pointer rests on it, its tooltip text shows in the window's hint
// bubble 25 pixels below its top-left corner.
class CHelpButton : public MButton {
public:
    static constexpr int kBubbleDrop = 25;

    CHelpButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    int OnControlSetCursor(UINT flags, Point pt) override;

protected:
    void PaintCell(Canvas& cache, int cell, const Rect& cellRect) override;
    void OnStateChanged() override;
    void OnClicked() override {}
    int OnControlLButtonDown(UINT flags, Point pt) override;
};

} // namespace Lumo
