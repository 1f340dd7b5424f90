/*
 * Keeps the events of the macro being edited in a record-list control and converts between its
 * items and store rows. Show lays rows into the control, and Rows reads them back in list order
 * with fresh record indexes. Moves, deletions and delay edits act on the control's items in place,
 * while an insertion rebuilds the whole list.
 */
#include "macros/MacroEventList.h"

#include "lumo/CRecordList.h"
#include "macros/MacroModel.h"
#include "macros/MacroRecorder.h"

#include <algorithm>

using keystead::store::MacroRecordData;

namespace keystead::macros {

void MacroEventList::Show(const std::vector<MacroRecordData>& rows)
{
    m_list.DeleteAllItems();
    for (const MacroRecordData& row : rows)
        m_list.AddString(row.desc, row.type, row.value, row.delay_time);
    // Showing rows leaves no event selected.
    m_list.SetCurSel(-1);
}

void MacroEventList::Clear() { m_list.DeleteAllItems(); }

std::vector<MacroRecordData> MacroEventList::Rows(int macroId) const
{
    std::vector<MacroRecordData> rows;
    for (const Lumo::RecordItem* item : m_list.GetRecordItems()) {
        MacroRecordData row;
        row.macro_id = macroId;
        row.type = item->action;
        // Indexes come from list position, so after moves or deletions they run 0 to n − 1 again.
        row.record_index = int(rows.size());
        row.desc = item->text;
        row.value = item->value;
        row.delay_time = item->delay;
        rows.push_back(row);
    }
    return rows;
}

int MacroEventList::Count() const { return m_list.GetItemCount(); }

int MacroEventList::Selected() const { return m_list.GetCurSel(); }

bool MacroEventList::MoveSelected(int step)
{
    const int row = Selected();
    if (row < 0)
        return false;
    const int target = row + step;
    // A step past either end changes nothing but still reports true, because there is a selection.
    if (target >= 0 && target < Count()) {
        m_list.SwapItem(row, target);
        m_list.SetCurSel(target);
        m_list.UpdateControl(1);
    }
    return true;
}

bool MacroEventList::DeleteSelected()
{
    const int row = Selected();
    if (row < 0)
        return false;
    m_list.DeleteItem(row);
    // Deleting the last of three rows selects row 1. Deleting the only row gives min(0, −1), so
    // nothing is selected.
    m_list.SetCurSel(std::min(row, Count() - 1));
    return true;
}

void MacroEventList::SetDelay(int index, int delay)
{
    const std::vector<Lumo::RecordItem*> items = m_list.GetRecordItems();
    if (index < 0 || index >= int(items.size()))
        return;
    // The write goes through the item pointer the control handed out.
    items[size_t(index)]->delay = delay;
    m_list.UpdateControl(1);
}

void MacroEventList::ClampDelay(int index, int most)
{
    const std::vector<Lumo::RecordItem*> items = m_list.GetRecordItems();
    if (index >= 0 && index < int(items.size()))
        SetDelay(index, std::clamp(items[size_t(index)]->delay, 0, most));
}

void MacroEventList::Append(const RecordedEvent& event) { m_list.AddString(event.name, event.type, event.code, event.delay); }

void MacroEventList::InsertKeyPair(int place, const std::wstring& name, int code)
{
    // The control appends only: the rows are laid down again with the pair in place.
    std::vector<MacroRecordData> rows = Rows(0);
    // A place of −3 inserts at the top, and one beyond the count appends.
    place = std::clamp(place, 0, int(rows.size()));
    MacroRecordData press;
    press.desc = name;
    press.value = code;
    press.type = MacroEventType::KeyDown;
    MacroRecordData release = press;
    release.type = MacroEventType::KeyUp;
    rows.insert(rows.begin() + place, {press, release});
    Show(rows);
    // place + 1 is the release row.
    m_list.SetCurSel(place + 1);
}

} // namespace keystead::macros
