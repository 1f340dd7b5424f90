#pragma once
#include "lumo/RowList.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumo {

struct ImgResInfo;

// One row of a DListBox.
struct DListItem {
    std::wstring text;
    int image = 0;  // stored, not drawn
    long data = 0;
    Rect rect;      // where the row was last drawn (cache coordinates)
};

// The profile and macro lists: one column of names with a bullet icon, renamed in place.
// MN_LBUTTONDOWN and MN_CLICK on a row, MN_RCLICK with the selection, MN_TEXTCHANGED while
// renaming and MN_EDITEND (0, row) when a rename changed a row's text.
class DListBox : public CRowListOf<DListItem> {
public:
    static constexpr int kRenameLimit = 10;
    static constexpr int kIconColumn = 50;

    DListBox(MObject* parent, UINT id, Rect rect, int visible = 1);
    ~DListBox() override;

    int AddString(const wchar_t* text, int image);
    int AddString(const wchar_t* text, long data, int image);
    int InsertString(int index, const wchar_t* text, int image, long data);
    std::wstring GetItemText(int index);
    long GetItemData(int index);
    int SetItemData(int index, long data);
    int ModifyItemString(int index, const wchar_t* text);
    int FindString(const wchar_t* text);
    int FindItemData(long data);
    long GetCurData();
    int SetCurData(long data);
    // SetImage(path, frames) gives the bullet strip: frame 0 normal, frame 1 the selected row.
    // The frame drawn around the row under rename (frame 1 of 4, nine-grid border 6).
    int SetEditImage(const wchar_t* path, int frames);
    void EnableShowEdit(int enable) { m_renameEnabled = enable; }
    // Starts renaming the selected row.
    void ShowEdit();

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

protected:
    void EditEnded(int row, bool accepted, const std::wstring& text) override;

private:
    int m_textLeft = kIconColumn;
    ARGB m_hoverColor;
    ARGB m_selectColor;
    const ImgResInfo* m_editFrame = nullptr;
    COLORREF m_editBack = 0x00351806;
    int m_renameEnabled = 0;
};

} // namespace Lumo
