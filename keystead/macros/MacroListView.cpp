#include "macros/MacroListView.h"

#include "base/Language.h"
#include "lumo/DListBox.h"
#include "macros/MacroModel.h"

namespace keystead::macros {

void MacroListView::Attach(Lumo::DListBox* list, SelectionHandler onSelection)
{
    list_ = list;
    onSelection_ = std::move(onSelection);
}

std::wstring MacroListView::DisplayName(const std::wstring& storedName)
{
    return GetMacroDisplayName(storedName, GetCurrentLanguageId(), GetLanguageText(kMacroStemText));
}

void MacroListView::DeleteAllItems()
{
    if (list_)
        list_->DeleteAllItems();
}

int MacroListView::AddString(const std::wstring& text, long data, int image)
{
    return list_ ? list_->AddString(DisplayName(text).c_str(), data, image) : -1;
}

bool MacroListView::DeleteItem(int index) { return list_ && list_->DeleteItem(index) != 0; }

int MacroListView::GetItemCount() const { return list_ ? list_->GetItemCount() : 0; }

std::wstring MacroListView::GetItemText(int index) const { return list_ ? list_->GetItemText(index) : std::wstring(); }

long MacroListView::GetItemData(int index) const { return list_ ? list_->GetItemData(index) : 0; }

void MacroListView::ModifyItemString(int index, const std::wstring& text)
{
    if (list_)
        list_->ModifyItemString(index, DisplayName(text).c_str());
}

bool MacroListView::SetCurSel(int index)
{
    if (!list_)
        return false;
    const bool selected = list_->SetCurSel(index) != 0;
    if (onSelection_)
        onSelection_();
    return selected;
}

int MacroListView::GetCurSel() const { return list_ ? list_->GetCurSel() : -1; }

int MacroListView::SetCurData(long data)
{
    const int index = list_ ? list_->SetCurData(data) : -1;
    if (list_ && onSelection_)
        onSelection_();
    return index;
}

void MacroListView::ShowEdit()
{
    if (list_)
        list_->ShowEdit();
}

} // namespace keystead::macros
