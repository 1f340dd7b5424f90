#pragma once
#include "lumo/MControlFont.h"
#include "lumo/MPopupWnd.h"

#include "lumo/Manager.h"
#include "lumo/Theme.h"

#include <string>
#include <vector>

namespace Lumo {

// One row of a menu: a plain item (4 frames: normal, hover, pressed, disabled, the hover
// and pressed ones filled with the select colour between the side margins), a separator
// or a check item. A click (release inside after a press inside) sends MN_CLICK to the
// menu; a check item flips and sends MN_CHECK with the new check.
class MenuItem : public MControlFont {
public:
    enum class Kind { Plain, Separator, Check };

    MenuItem(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"MenuItem"; }
    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    void SetControlEnabled(int enabled) override;

    void SetKind(Kind kind) { m_kind = kind; }
    Kind GetKind() const { return m_kind; }
    void SetSelectColor(ARGB color) { m_selectColor = color; }
    void SetSideMargin(int margin) { m_margin = margin; }
    void SetCheck(int check);
    int GetCheck() const { return m_check; }
    void SetGroupName(const wchar_t* name) { m_group = name ? name : L""; }
    const std::wstring& GetGroupName() const { return m_group; }
    int GetState() const { return m_state; }

private:
    void SetState(int state);

    Kind m_kind = Kind::Plain;
    int m_state = 0;
    int m_check = 0;
    ARGB m_selectColor = CurrentTheme().loneMenuHover;
    int m_margin = 5;
    std::wstring m_group = L"Menu Group";
};

// Pop-up menu. The program creates it on the heap, calls Create and AddMenu; a chosen
// item is posted to the owner window as the menu's message with lParam the item id. The
// menu closes after a choice or a press anywhere else and then deletes itself: the
// program never deletes a menu.
class MenuWnd : public MPopupWnd {
public:
    static constexpr int kItemHeight = 35;
    static constexpr int kPadding = 6;

    explicit MenuWnd(MObject* owner);
    ~MenuWnd() override;

    int Create(HWND ownerWindow, Point at, UINT message, const std::wstring& background = L"", int backModeValue = 4,
               int width = 300, enumBackMode mode = BACK_MODE_NORMAL);
    // Returns -1 (as the menu always has).
    int AddMenu(const std::wstring& title, UINT id, const std::wstring& icon = L"", int = 0, int = 0);
    void AddSeparator();
    // Items are addressed by title.
    int SetItemTitle(const std::wstring& title, const std::wstring& newTitle);
    int SetItemVisible(const std::wstring& title, int visible);
    int SetItemEnable(const std::wstring& title, int enable);
    int SetItemCheck(const std::wstring& title, int check);
    MenuItem* FindItem(const std::wstring& title) const;
    const std::vector<MenuItem*>& GetItems() const { return m_items; }

    void LoadBKImage(const std::wstring& path) { m_pm.LoadBKImage(path); }
    void SetBackMode(enumBackMode mode, int value) { m_pm.SetBackMode(mode, value); }
    void SetLayeredWindow(int layered) { m_pm.SetLayeredWindow(layered); }
    MControl* GetControl(UINT id) { return m_pm.GetControl(id); }
    int GetMenuWidth() const { return m_width; }

    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int OnDestroy() override;
    int PostNcDestroy() override;
    const wchar_t* GetWindowClassName() const override { return L"MenuWnd"; }

private:
    void Layout();

    HWND m_ownerWindow;
    UINT m_message = 0;
    Point m_at;
    int m_width = 300;
    int m_textMargin = 5;
    ARGB m_selectColor = CurrentTheme().selection;
    std::vector<MenuItem*> m_items; // owned by the window's paint manager
    UINT m_nextSeparatorId = 0xFFF0;
    bool m_deleting = false;
    std::wstring m_fontName;
    int m_fontSize = 14;
    int m_fontStyle = 0;
};

} // namespace Lumo
