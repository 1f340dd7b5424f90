#pragma once
#include "lumo/MControlFont.h"
#include "lumo/MPopupWnd.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {

class MComboBox;

// One row of a combo box and of its drop-down list.
struct ComboItem {
    std::wstring text;
    std::wstring icon; // skin path, may be empty
    ARGB color = 0;    // a swatch before the text when its alpha is not 0
    long data = 0;
    Rect rect;
};

// Notification codes between the drop-down window and its combo box.
constexpr UINT COMBO_LIST_ID = 88;
constexpr LPARAM COMBO_CHOSEN = 19;   // lParam of a row chosen in the list
constexpr UINT COMBO_LIST_CLOSED = 22; // the drop-down window is gone

// The list inside the drop-down window: 30-pixel rows, the row under the mouse
// highlighted, a scroll thumb when the rows do not fit. A press then a release on a row
// sends (88, MN_CLICK, row, 19) to the window.
class CComboBoxList : public MControlFont {
public:
    static constexpr int kRowHeight = 30;

    CComboBoxList(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    void SetItems(std::vector<ComboItem> items);
    int GetCount() const;
    int GetHotRow() const { return m_hot; }
    void SetHotRow(int row);
    int GetScrollOffset() const { return m_offset; }
    int GetMaxOffset() const;

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    int OnControlScroll(int delta, UINT flags, Point pt) override;

private:
    int RowAt(Point pt) const;
    void ScrollTo(int offset);

    mutable std::mutex m_lock; // guards m_items
    std::vector<ComboItem> m_items;
    int m_hot = -1;
    int m_pressedRow = -1;
    int m_offset = 0; // pixels scrolled
};

// The drop-down window: a pop-up that never takes the focus, closed by a choice or by a
// press anywhere else.
class CComboBoxWnd : public MPopupWnd {
public:
    explicit CComboBoxWnd(MComboBox* combo);
    ~CComboBoxWnd() override;

    // Creates the window at a screen rectangle, owned by ownerWindow.
    bool Open(HWND ownerWindow, Rect screenRect, const std::wstring& backImage, UINT backId,
              const std::wstring& backType, std::vector<ComboItem> items, ARGB textColor);
    CComboBoxList* GetList() const { return m_list; }
    // The combo box goes away first: the window closes and then deletes itself.
    void Orphan();

    void InitUI(Rect client) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int OnDestroy() override;
    int PostNcDestroy() override;
    const wchar_t* GetWindowClassName() const override { return L"ComboBoxWnd"; }

private:
    CComboBoxList* m_list = nullptr;
    bool m_orphan = false;
};

// Drop-down list box: a face of 4 cells (normal, hover, pressed, disabled) with the shown
// text; a click opens the drop-down below the box, or above it near the bottom of the
// work area. Choosing a row selects it and sends MN_CLICK with the row.
class MComboBox : public MControlFont {
public:
    static constexpr int kMaxRows = 5;

    MComboBox(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);
    ~MComboBox() override;

    int AddItem(const wchar_t* text, long data = 0, const wchar_t* icon = nullptr, ARGB color = 0);
    int InsertItem(int index, const wchar_t* text, long data = 0, const wchar_t* icon = nullptr, ARGB color = 0);
    int DeleteItem(int index);
    void DelAllItems();
    int GetCount() const;
    int SetCurSel(int index);
    int GetCurSel() const { return m_curSel; }
    long GetCurData() const;
    int SelectData(long data);
    int FindData(long data) const;
    int SetItemText(int index, const std::wstring& text);
    std::wstring GetItemText(int index) const;
    int SetItemData(int index, long data);
    long GetItemData(int index) const;
    void SetBackImage(const wchar_t* path);
    void SetBackImage(UINT id, const std::wstring& type);
    void SetScrollResID(UINT vertical, UINT horizontal);
    // Relative to the control's top-left corner. Until one is set, the text keeps 6 pixels from
    // the top, bottom and left and 30 from the right (the arrow) of whatever size the box has.
    void SetTextRect(Rect rect);
    void SetShowModeMID(int left, int top, int right, int bottom);

    // Opens the drop-down (closing an open one first).
    void OpenDropDown();
    void CloseDropDown();
    int IsDropped() const { return m_open; }
    CComboBoxWnd* GetDropDown() const { return m_dropDown.get(); }
    // Where the drop-down goes for a box at boxScreen with rows rows.
    static Rect DropDownRect(const Rect& boxScreen, int rows, const Rect& workArea);
    int GetState() const { return m_state; }

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    void SetControlEnabled(int enabled) override;

protected:
    int m_state = 0;

private:
    void SetState(int state);

    mutable std::mutex m_lock; // guards m_items
    std::vector<ComboItem> m_items;
    int m_curSel = -1;
    int m_open = 0;
    std::unique_ptr<CComboBoxWnd> m_dropDown;
    std::wstring m_backImage;
    UINT m_backId = 0;
    std::wstring m_backType = L"PNG";
    UINT m_scrollV = 0;
    UINT m_scrollH = 0;
    std::optional<Rect> m_textRect;
    int m_mid[4] = {8, 8, 36, 8};
};

} // namespace Lumo
