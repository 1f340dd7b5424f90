#pragma once
#include "lumo/MPanel.h"

#include <string>
#include <vector>

namespace Lumo {

class MImageList;

// A general list: rows of text with an optional icon from an image list, drawn in the
// list's own face and scrolled by its panel. A press reports MN_LBUTTONDOWN (wParam the
// row), a double click MN_DBLCLK (the selection), a right click MN_RCLICK (the row); an
// in-place rename ends with MN_EDITEND (lParam 1 when the new text was taken).
class MListBox : public MPanel {
public:
    static constexpr int kRowHeight = 30;
    static constexpr UINT kRenameEditId = 77;

    MListBox(MObject* parent, UINT id, Rect rect, int visible = 1);
    ~MListBox() override;

    int AddItem(const wchar_t* text, int image = -1, long data = 0);
    // index -1 appends; -1 for an index out of range.
    int InsertItem(int index, const wchar_t* text, int image = -1, long data = 0);
    void DeleteItem(int index);
    void DelAllItems();
    int GetCount() const { return int(m_items.size()); }
    int SetCurSel(int index);
    int GetCurSel() const { return m_selected; }
    std::wstring GetItemText(int index) const;
    void SetItemText(int index, const wchar_t* text);
    long GetItemData(int index) const;
    void SetImageList(const MImageList* images) { m_images = images; }
    // Opens an edit field over the row (needs the edit control class).
    bool EditItem(int index);
    int RowAt(Point contentPoint) const;

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonDblClk(UINT flags, Point pt) override;
    int OnControlRButtonUp(UINT flags, Point pt) override;

private:
    struct Item {
        std::wstring text;
        int image = -1;
        long data = 0;
    };
    void Changed();
    Rect RowRect(int index) const;

    std::vector<Item> m_items;
    int m_selected = -1;
    int m_hover = -1;
    int m_editing = -1;
    const MImageList* m_images = nullptr;
};

} // namespace Lumo
