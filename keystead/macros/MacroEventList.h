#pragma once
#include "store/Records.h"

#include <string>
#include <vector>

namespace Lumo {
class CRecordList;
}

namespace keystead::macros {

struct RecordedEvent;

// The event list of the macro page: the working copy of the selected macro's events, which the
// page writes back to the store after every change.
class MacroEventList {
public:
    explicit MacroEventList(Lumo::CRecordList& list) : m_list(list) {}

    void Show(const std::vector<store::MacroRecordData>& rows);
    void Clear();
    // The rows as the store keeps them for macro `macroId`, in list order from index 0.
    std::vector<store::MacroRecordData> Rows(int macroId) const;

    int Count() const;
    int Selected() const;
    // Swaps the selected event with the one `step` rows away, when there is one, and keeps it
    // selected; false without a selection.
    bool MoveSelected(int step);
    // Removes the selected event and selects the one now in its place; false without a selection.
    bool DeleteSelected();
    // Out-of-range indexes change nothing.
    void SetDelay(int index, int delay);
    // A delay typed into the list stays within what recording measures at most.
    void ClampDelay(int index, int most);
    void Append(const RecordedEvent& event);
    // A press and a release of `code` at `place` (0 to Count()); the release is selected.
    void InsertKeyPair(int place, const std::wstring& name, int code);

private:
    Lumo::CRecordList& m_list;
};

} // namespace keystead::macros
