/*
 * Opens and closes the edit field that the list controls place over a row, and records whether the
 * edit closed without being accepted.
 */
#include "InPlaceEdit.h"

#include "lumo/Messages.h"

namespace Lumo {

InPlaceEdit::InPlaceEdit(MObject* parent, UINT id) : MEdit(parent, id, Rect(), L"", 0, 1) {}

void InPlaceEdit::Open(Rect rect, const std::wstring& text, int limit, bool digitsOnly, bool selectAll)
{
    // Reset so that an earlier Escape does not mark this edit as cancelled. The text is selected
    // only if ShowEditor succeeds.
    m_cancelled = false;
    SetLimitText(limit);
    SetNumberOnly(digitsOnly ? 1 : 0);
    SetRect(rect);
    SetVisible(1);
    SetTitle(text.c_str());
    if (!ShowEditor())
        return;
    if (selectAll)
        m_editor.SelectAll();
    UpdateControl(1);
}

void InPlaceEdit::Close(bool accept)
{
    m_cancelled = !accept;
    if (HideEditor())
        SetVisible(0);
}

int InPlaceEdit::OnControlKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_editing && (key == VK_RETURN || key == VK_ESCAPE)) {
        Close(key == VK_RETURN);
        return 1;
    }
    return MEdit::OnControlKeyDown(key, repeat, flags);
}

} // namespace Lumo
