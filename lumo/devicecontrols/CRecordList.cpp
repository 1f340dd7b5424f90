/*
 * Lists recorded steps, each with a text, an action, a value and a delay, and registers the list
 * under the class name CRecordList. AddString adds rows, which are drawn in three columns: the
 * text, the action's caption from SetActionTexts, and the delay. A press inside the delay column
 * opens the in-place editor, and EditEnded parses the typed digits back into the row. Items are
 * read and changed while m_lock is held, and notifications to the parent are sent only after the
 * lock is released.
 */
#include "lumo/CRecordList.h"

#include "DeviceRegistration.h"
#include "InPlaceEdit.h"
#include "SingleFace.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Notifications.h"

#include <cairo.h>


namespace Lumo {
namespace {

const ControlRegistration kRecordList{AlwaysEnabledRow<CRecordList>(L"CRecordList", false, true, EnabledArg::NotTaken)};

constexpr COLORREF kDelayEditBack = 0x00555028;

// A delay as typed: digits only, empty meaning the default.
int ParseDelay(const std::wstring& text)
{
    if (text.empty())
        return CRecordList::kEmptyDelay;
    int value = 0;
    for (wchar_t c : text)
        if (c >= L'0' && c <= L'9')
            value = value * 10 + (c - L'0');
    return value;
}

// A one-pixel outline just inside rect.
void DrawOutline(Canvas& cache, const Rect& rect, ARGB c)
{
    cairo_t* cr = cache.Cairo();
    cairo_save(cr);
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset puts the 1-pixel stroke on pixel centres so it covers exactly one line
    // of pixels. Width - 1 and height - 1 keep the stroke inside rect.
    cairo_rectangle(cr, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

CRecordList::CRecordList(MObject* parent, UINT id, Rect rect, int visible)
    : CRowListOf<RecordItem>(parent, id, rect, visible, 41), m_hoverColor(Manager::GetSelectColor()),
      m_selectColor(Manager::GetSelectColor())
{
    m_hAlign = DT_CENTER;
    m_rightClickOnRowsOnly = true;
}

CRecordList::~CRecordList() = default;

int CRecordList::AddString(const std::wstring& text, int action, int value, int delay)
{
    auto item = std::make_unique<RecordItem>();
    item->text = text;
    item->action = action;
    item->value = value;
    item->delay = delay;
    return PutRow(-1, std::move(item));
}

// Changes the delay of the last row only, and returns false when the list is empty.
bool CRecordList::UpdateDelayTime(int delay)
{
    {
        std::lock_guard lock(m_lock);
        if (m_items.empty())
            return false;
        m_items.back()->delay = delay;
    }
    UpdateControl(1);
    return true;
}

// The list keeps ownership of these pointers, which stay valid only while those rows exist.
std::vector<RecordItem*> CRecordList::GetRecordItems()
{
    std::lock_guard lock(m_lock);
    std::vector<RecordItem*> items;
    for (auto& item : m_items)
        items.push_back(item.get());
    return items;
}

void CRecordList::ShowEdit() { OpenDelayEditor(); }

void CRecordList::SetActionTexts(const std::wstring& down, const std::wstring& up)
{
    if (down == m_downText && up == m_upText)
        return;
    m_downText = down;
    m_upText = up;
    UpdateControl(1);
}

std::wstring CRecordList::ActionText(int action) const
{
    // Action 2 shows the down caption, 3 shows the up caption, and any other value shows nothing.
    return action == 2 ? m_downText : action == 3 ? m_upText : L"";
}

void CRecordList::OpenDelayEditor()
{
    if (!m_editEnabled || !m_enabled)
        return;
    Rect box;
    std::wstring text;
    {
        std::lock_guard lock(m_lock);
        // The editor needs both a selected and a hovered row; a press on a row sets both.
        if (!Valid(m_selected) || !Valid(m_hovered))
            return;
        text = std::to_wstring(m_items[std::size_t(m_selected)]->delay);
        const Rect row = RowRect(m_selected);
        // The editor box is centred on the row for the font size and raised 3 pixels. For example,
        // a row at top 100 that is 41 high, with 14-pixel text, gives top = 100 + 13 - 3 = 110 and
        // a box from 110 to 127.
        const int top = row.top + (row.Height() - m_fontSize) / 2 - 3;
        box = Rect(m_rect.left + kDelayLeft, top, m_rect.left + kDelayRight, top + m_fontSize + 3);
    }
    OpenEditor(m_selected, box, text, kDelayDigits, true, false, kDelayEditBack);
}

void CRecordList::EditEnded(int row, bool accepted, const std::wstring& text)
{
    // The text is parsed before the lock is taken. A rejected edit, a row that no longer exists or
    // an unchanged delay sends nothing.
    const int delay = ParseDelay(text);
    {
        std::lock_guard lock(m_lock);
        if (!accepted || !Valid(row) || m_items[std::size_t(row)]->delay == delay)
            return;
        m_items[std::size_t(row)]->delay = delay;
    }
    SendMessageW(MN_EDITEND, 0, LPARAM(row));
}

int CRecordList::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    // RowAt's result, including a negative miss, becomes both the hovered and the selected index,
    // so a press off every row clears the selection.
    const int before = m_selected;
    int row;
    {
        std::lock_guard lock(m_lock);
        row = RowAt(pt);
        m_hovered = row;
        m_selected = row;
    }
    // x is measured from the list's left edge, the same origin DrawControl uses for the
    // kDelayLeft..kDelayRight column.
    const int x = pt.x - m_rect.left;
    // Ending an open edit reports the new delay, whose handler may remove the list.
    if (!EndEdit(true))
        return 1;
    if (row >= 0 && x >= kDelayLeft && x < kDelayRight)
        OpenDelayEditor();
    const LifeWatch alive = Watch();
    SendMessageW(MN_LBUTTONDOWN, UINT(m_selected), 0);
    if (!alive)
        return 1; // the handler removed the list
    // Here a redraw is forced only when the selection has changed.
    if (m_selected != before)
        UpdateControl(1);
    return 1;
}

void CRecordList::DrawControl(Canvas& dc, Rect)
{
    DrawSingleFace(*this, dc, [&](Canvas& cache) {
        const FontSpec font = GetFontSpec();
        std::lock_guard lock(m_lock);
        for (int row = FirstVisible(); row <= LastVisible(); ++row) {
            RecordItem& item = *m_items[std::size_t(row)];
            item.rect = FaceRowRect(row);
            const Rect& r = item.rect;
            // Selected and hovered rows get an outline, in the select colour when a row is both,
            // and their text is drawn in the selected-text colour.
            const bool marked = row == m_selected || row == m_hovered;
            if (marked)
                DrawOutline(cache, Rect(0, r.top, m_rect.Width() - 2, r.bottom - 1),
                            row == m_selected ? m_selectColor : m_hoverColor);
            const ARGB text = marked ? m_selectedText : m_textColor;
            MRender::DrawString(cache, item.text, Rect(0, r.top, 160, r.bottom), font, text, DT_CENTER, DT_VCENTER);
            MRender::DrawString(cache, ActionText(item.action), Rect(180, r.top, 280, r.bottom), font, text, DT_CENTER,
                                DT_VCENTER);
            // The row under the editor does not draw its delay, so the old value does not show
            // beneath the typed text.
            if (row != m_edited)
                MRender::DrawString(cache, std::to_wstring(item.delay), Rect(kDelayLeft, r.top, kDelayRight, r.bottom),
                                    font, text, DT_CENTER, DT_VCENTER);
        }
    });
}

} // namespace Lumo
