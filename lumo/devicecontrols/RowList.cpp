/*
 * A scrolling list of fixed-height rows with a vertical bar, hover and selection indices, and an
 * in-place editor. RowsChanged sets the bar's range and visibility whenever rows, row height or
 * rect change. ScrollOffset turns the bar position into a pixel offset that RowRect, FirstVisible,
 * LastVisible and RowAt use for drawing and hit tests. The editor is made once on first
 * OpenEditor; its end message calls EditEnded, and losing focus ends an open edit. Handlers that
 * send messages hold a LifeWatch, because a handler may destroy the list.
 */
#include "lumo/RowList.h"

#include "InPlaceEdit.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {

CRowList::CRowList(MObject* parent, UINT id, Rect rect, int visible, int rowHeight)
    : MPanel(parent, id, rect, visible, 1), m_rowHeight(rowHeight)
{
    m_vScroll->SetScrollStep(kScrollStep);
}

CRowList::~CRowList() = default;

int CRowList::GetItemCount()
{
    std::lock_guard lock(m_lock);
    return RowCount();
}

int CRowList::SetCurSel(int index)
{
    {
        std::lock_guard lock(m_lock);
        // -1 clears the selection; other out-of-range values return 0 and change nothing.
        if (index < -1 || index >= RowCount())
            return 0;
        if (index == m_selected)
            return 1;
        m_selected = index;
    }
    UpdateControl(1);
    return 1;
}

void CRowList::SetItemHeight(int height)
{
    // A floor of 1 keeps the divisions by row height in FirstVisible and LastVisible defined.
    m_rowHeight = std::max(1, height);
    RowsChanged(false);
}

void CRowList::SetControlRect(Rect rect)
{
    MPanel::SetControlRect(rect);
    RowsChanged(false);
}

void CRowList::RowsChanged(bool toEnd)
{
    // Example: 12 rows of 20 give 240 pixels against a height of 100, so the bar shows with a page
    // ratio of 100 to 240.
    const int content = GetItemCount() * m_rowHeight;
    const int height = m_rect.Height();
    const bool scrolls = content > height;
    m_vScroll->SetScrollRange(content);
    // The max keeps the ratio's denominator above zero for an empty list.
    m_vScroll->SetPageRatio(height, std::max(content, 1));
    m_vScroll->SetRect(Rect(m_rect.right - kScrollThickness, m_rect.top, m_rect.right, m_rect.bottom));
    if (!scrolls)
        m_vScroll->SetScrollPos(0);
    else if (toEnd)
        m_vScroll->SetScrollPos(content);
    m_vScroll->SetVisible(scrolls ? 1 : 0);
}

int CRowList::GetScrollPos() const { return m_vScroll->IsVisible() ? m_vScroll->GetScrollPos() : 0; }

int CRowList::ScrollOffset() const
{
    const int range = m_vScroll->GetScrollRange();
    const int content = RowCount() * m_rowHeight;
    if (!m_vScroll->IsVisible() || range <= 0 || content <= m_rect.Height())
        return 0;
    // Maps position 0..range to 0..content-height: content 240, height 100, range 240 and position
    // 120 give 70. The wide product keeps large lists from overflowing.
    return int((long long)(content - m_rect.Height()) * GetScrollPos() / range);
}

// Offset 70 with rows of 20 makes row 3 the first visible.
int CRowList::FirstVisible() const { return std::max(0, ScrollOffset() / m_rowHeight); }

int CRowList::LastVisible() const
{
    // (100+70)/20 gives 8, capped at the last row; an empty list gives -1, so loops over visible
    // rows do nothing.
    return std::min((m_rect.Height() + ScrollOffset()) / m_rowHeight, RowCount() - 1);
}

Rect CRowList::RowRect(int row) const
{
    // Row 3 at offset 70 starts 60-70=-10 from the top, partly hidden.
    const int top = m_rect.top + row * m_rowHeight - ScrollOffset();
    return Rect(m_rect.left, top, m_rect.right, top + m_rowHeight);
}

Rect CRowList::FaceRowRect(int row) const
{
    Rect r = RowRect(row);
    r.OffsetRect(-m_rect.left, -m_rect.top);
    return r;
}

int CRowList::OnControlRButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    const int before = m_selected;
    {
        std::lock_guard lock(m_lock);
        m_hovered = RowAt(pt);
        m_selected = m_hovered;
    }
    // Sent for a click inside the list on a row, or anywhere inside when m_rightClickOnRowsOnly is
    // off.
    if (m_rect.PtInRect(pt) && (m_selected >= 0 || !m_rightClickOnRowsOnly)) {
        const LifeWatch alive = Watch();
        SendMessageW(MN_RCLICK, UINT(m_selected), 0);
        if (!alive)
            return 1; // the handler removed the list
    }
    if (m_selected != before)
        UpdateControl(1);
    return 1;
}

int CRowList::RowAt(Point pt) const
{
    if (!m_rect.PtInRect(pt))
        return -1;
    // The hovered row is tried first, so a pointer resting on it skips the scan of visible rows.
    if (m_hovered >= 0 && m_hovered < RowCount() && RowRect(m_hovered).PtInRect(pt))
        return m_hovered;
    for (int row = FirstVisible(); row <= LastVisible(); ++row)
        if (RowRect(row).PtInRect(pt))
            return row;
    return -1;
}

bool CRowList::OnEditor(Point pt) const { return m_editor && m_editor->IsOpen() && m_editor->GetRect().PtInRect(pt); }

int CRowList::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    int hovered;
    {
        std::lock_guard lock(m_lock);
        // An empty list keeps its hover and claims nothing.
        if (RowCount() == 0)
            return 0;
        hovered = RowAt(pt);
    }
    if (hovered == m_hovered)
        return m_rect.PtInRect(pt) ? 1 : 0;
    m_hovered = hovered;
    UpdateControl(1);
    return 1;
}

int CRowList::OnControlScroll(int delta, UINT, Point)
{
    if (!m_enabled || !m_vScroll->IsVisible() || delta == 0)
        return 1;
    const int before = m_vScroll->GetScrollPos();
    const int step = kWheelSteps * m_vScroll->GetScrollStep();
    // Positive delta scrolls toward the top; the repaint below happens only if the bar accepted a
    // new position.
    m_vScroll->SetScrollPos(before + (delta > 0 ? -step : step));
    if (m_vScroll->GetScrollPos() != before) {
        const LifeWatch alive = Watch();
        OnScrolled(); // may end an edit, whose handler may remove the list
        if (alive)
            UpdateControl(1);
    }
    return 1;
}

int CRowList::OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    if (m_editor && id == kEditorId) {
        if (code == MN_TEXTCHANGED)
            return SendMessageW(MN_TEXTCHANGED, wParam, lParam);
        if (code == MN_EDITEND && m_edited >= 0) {
            // m_edited is cleared before EditEnded, so a second end message during the handler
            // reports nothing.
            const int row = m_edited;
            m_edited = -1;
            const LifeWatch alive = Watch();
            EditEnded(row, !m_editor->WasCancelled(), m_editor->Text());
            if (!alive)
                return 0; // the handler of the new text removed the list, and the editor with it
            m_editor->SetVisible(0);
            UpdateControl(1);
        }
        return 0;
    }
    if (id == kVScrollId && code == MN_POSCHANGED) {
        UpdateControl(1);
        // A position change repaints the rows and is also passed to the parent.
        return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
    }
    return MPanel::OnBaseMessage(id, code, wParam, lParam);
}

int CRowList::SetControlFocus(int focus)
{
    // The library focus leaving the list (another control pressed) ends an open edit; the
    // focus passing to the editor itself as it opens does not.
    if (!focus && m_editor && m_editor->IsOpen() && !(m_manager && m_manager->GetFocusControl() == m_editor) &&
        !EndEdit(true))
        return 0;
    return MPanel::SetControlFocus(focus);
}

void CRowList::OpenEditor(int row, Rect rect, const std::wstring& text, int limit, bool digitsOnly, bool selectAll,
                          COLORREF back)
{
    // The editor is added once as a child and reused; each open refreshes its font and colours
    // from the list and records the row for EditEnded.
    if (!m_editor) {
        auto editor = std::make_unique<InPlaceEdit>(this, kEditorId);
        m_editor = static_cast<InPlaceEdit*>(AddControl(std::move(editor), 1));
    }
    m_editor->SetTextColor(m_textColor);
    m_editor->SetFont(m_fontName.c_str(), m_fontSize, m_fontStyle);
    m_editor->SetEditBKColor(back);
    m_edited = row;
    m_editor->Open(rect, text, limit, digitsOnly, selectAll);
}

bool CRowList::EndEdit(bool accept)
{
    // Nothing open counts as success.
    if (!m_editor || !m_editor->IsOpen())
        return true;
    const LifeWatch alive = Watch();
    m_editor->Close(accept);
    // Close can run handlers that remove the list; a false result tells callers to touch no
    // members.
    return alive.Alive();
}

} // namespace Lumo
