/*
 * Forwards the item-list calls to the macro list control once one is attached. While it is null,
 * it answers as an empty list: −1, 0, false or empty text, and no action. Text going in passes
 * through DisplayName, so the control holds shown names while item data keeps the macro ids.
 * Selections through SetCurSel or SetCurData then call the page's handler.
 */
#include "macros/MacroListView.h"

#include "base/Language.h"
#include "lumo/DListBox.h"
#include "macros/MacroModel.h"

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageText;

namespace keystead::macros {

void MacroListView::Attach(Lumo::DListBox* list, SelectionHandler onSelection)
{
    m_list = list;
    m_onSelection = std::move(onSelection);
}

std::wstring MacroListView::DisplayName(const std::wstring& storedName)
{
    // The language and stem are read on each call, so a changed language shows on the next add or
    // modify.
    return GetMacroDisplayName(storedName, GetCurrentLanguageId(), GetLanguageText(kMacroStemText));
}

void MacroListView::DeleteAllItems()
{
    if (m_list)
        m_list->DeleteAllItems();
}

int MacroListView::AddString(const std::wstring& text, long data, int image)
{
    return m_list ? m_list->AddString(DisplayName(text).c_str(), data, image) : -1;
}

bool MacroListView::DeleteItem(int index) { return m_list && m_list->DeleteItem(index) != 0; }

int MacroListView::GetItemCount() const { return m_list ? m_list->GetItemCount() : 0; }

std::wstring MacroListView::GetItemText(int index) const { return m_list ? m_list->GetItemText(index) : std::wstring(); }

long MacroListView::GetItemData(int index) const { return m_list ? m_list->GetItemData(index) : 0; }

void MacroListView::ModifyItemString(int index, const std::wstring& text)
{
    if (m_list)
        m_list->ModifyItemString(index, DisplayName(text).c_str());
}

bool MacroListView::SetCurSel(int index)
{
    if (!m_list)
        return false;
    const bool selected = m_list->SetCurSel(index) != 0;
    // The handler runs whatever the control returned.
    if (m_onSelection)
        m_onSelection();
    return selected;
}

int MacroListView::GetCurSel() const { return m_list ? m_list->GetCurSel() : -1; }

int MacroListView::SetCurData(long data)
{
    const int index = m_list ? m_list->SetCurData(data) : -1;
    // Without a control nothing is selected and the handler is not called.
    if (m_list && m_onSelection)
        m_onSelection();
    return index;
}

void MacroListView::ShowEdit()
{
    if (m_list)
        m_list->ShowEdit();
}

} // namespace keystead::macros
