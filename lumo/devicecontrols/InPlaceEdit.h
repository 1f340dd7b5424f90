#pragma once
#include "lumo/MEdit.h"

namespace Lumo {

// The editor the list controls open over a row: an edit field that starts with its text
// selected, ends on Enter (accepted) and on Escape (dropped). Either way its owner gets
// MN_EDITEND and asks WasCancelled.
class InPlaceEdit : public MEdit {
public:
    InPlaceEdit(MObject* parent, UINT id);

    // Places the editor, fills it and starts editing, with everything selected or the caret at the end.
    void Open(Rect rect, const std::wstring& text, int limit, bool digitsOnly, bool selectAll);
    void Close(bool accept);
    bool IsOpen() const { return m_editing != 0; }
    bool WasCancelled() const { return m_cancelled; }
    // What the editor holds now.
    std::wstring Text() const { return m_editor.GetText(); }

    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    bool m_cancelled = false;
};

} // namespace Lumo
