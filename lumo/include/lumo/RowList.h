#pragma once
#include "lumo/MPanel.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Lumo {

class InPlaceEdit;
class MImageList;

// What the profile, macro and macro-event lists share: rows of one height under a vertical
// scroll bar (id 1, shown only while the rows are taller than the list), a hovered and a
// selected row, the wheel, and an editor opened in place over a row. The scroll bar's
// MN_POSCHANGED is passed on to the owner under the bar's own id.
class CRowList : public MPanel {
public:
    static constexpr UINT kEditorId = 100;
    static constexpr int kWheelSteps = 10;
    static constexpr int kScrollStep = 4;

    CRowList(MObject* parent, UINT id, Rect rect, int visible, int rowHeight);
    ~CRowList() override;

    int GetItemCount();
    int GetCurSel() const { return m_selected; }
    // -1 clears; 0 for an index out of range; redraws when the selection changed.
    int SetCurSel(int index);
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_rowHeight; }
    void SetImageList(MImageList* list) { m_imageList = list; }
    // An empty rectangle, as the lists have always answered.
    Rect GetItemRect(int) const { return Rect(); }

    int GetHoverItem() const { return m_hovered; }
    int GetEditItem() const { return m_edited; }
    // The row's rectangle in window coordinates (where it is drawn now).
    Rect RowRect(int row) const;
    int GetScrollPos() const;
    // The editor while one is open (null before the first edit).
    InPlaceEdit* GetEditor() const { return m_editor; }

    void SetControlRect(Rect rect) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlScroll(int delta, UINT flags, Point pt) override;
    // The row under the mouse becomes the selection and MN_RCLICK reports it.
    int OnControlRButtonUp(UINT flags, Point pt) override;
    int OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int SetControlFocus(int focus) override;

protected:
    virtual int RowCount() const = 0;
    // The editor closed on row `row`: accepted (Enter, focus gone, another row pressed) or not.
    virtual void EditEnded(int row, bool accepted, const std::wstring& text) = 0;
    // A wheel turn moved the list.
    virtual void OnScrolled() {}

    // After rows were added or removed: the scroll bar follows; toEnd shows the last row.
    void RowsChanged(bool toEnd);
    int ScrollOffset() const;
    int FirstVisible() const;
    int LastVisible() const;
    int RowAt(Point pt) const; // hovered row first, then every visible row
    void OpenEditor(int row, Rect rect, const std::wstring& text, int limit, bool digitsOnly, bool selectAll,
                    COLORREF back);
    // False when the handler of the ended edit removed the list: the caller touches nothing of it.
    bool EndEdit(bool accept);
    // A row's rectangle in the coordinates of the control's cached face.
    Rect FaceRowRect(int row) const;
    // Whether a point lies on the open editor.
    bool OnEditor(Point pt) const;

    mutable std::recursive_mutex m_lock; // the rows
    int m_rowHeight;
    int m_hovered = -1;
    int m_selected = -1;
    int m_edited = -1;
    MImageList* m_imageList = nullptr;
    InPlaceEdit* m_editor = nullptr; // a child of the list, made on first use
    bool m_rightClickOnRowsOnly = false; // false: a right click below the rows reports -1
};

// A row list that owns its rows of type Row.
template <class Row>
class CRowListOf : public CRowList {
public:
    using CRowList::CRowList;

    // 0 for an index out of range.
    int DeleteItem(int index)
    {
        {
            std::lock_guard lock(m_lock);
            if (!Valid(index))
                return 0;
        }
        if (!EndEdit(true))
            return 0;
        {
            std::lock_guard lock(m_lock);
            if (!Valid(index))
                return 0;
            m_items.erase(m_items.begin() + index);
            m_hovered = m_selected = -1;
        }
        RowsChanged(false);
        UpdateControl(1);
        return 1;
    }
    void DeleteAllItems()
    {
        if (!EndEdit(true))
            return;
        {
            std::lock_guard lock(m_lock);
            m_items.clear();
            m_hovered = m_selected = -1;
        }
        RowsChanged(false);
        UpdateControl(1);
    }
    // Invalid or equal indexes do nothing; no redraw.
    void SwapItem(int a, int b)
    {
        std::lock_guard lock(m_lock);
        if (a != b && Valid(a) && Valid(b))
            std::swap(m_items[std::size_t(a)], m_items[std::size_t(b)]);
    }

protected:
    int RowCount() const override { return int(m_items.size()); }
    bool Valid(int index) const { return index >= 0 && index < int(m_items.size()); }
    // Puts a row before `index` (-1: at the end) and brings the newest row into view;
    // returns the index of the last row.
    int PutRow(int index, std::unique_ptr<Row> row)
    {
        int last;
        {
            std::lock_guard lock(m_lock);
            if (index < 0 || index >= int(m_items.size()))
                m_items.push_back(std::move(row));
            else
                m_items.insert(m_items.begin() + index, std::move(row));
            last = int(m_items.size()) - 1;
        }
        RowsChanged(true);
        UpdateControl(1);
        return last;
    }

    std::vector<std::unique_ptr<Row>> m_items;
};

} // namespace Lumo
