#pragma once
#include "base/ItemListView.h"

#include <functional>

namespace Lumo {
class DListBox;
}

namespace keystead::macros {

// The macro page's list as the exchange commands see it, made before the list control exists:
// names appear in their shown form (a leading "Macro" in the current language), and a selection
// made from outside shows that macro on the page. Without the control it is an empty list.
class MacroListView : public base::ItemListView {
public:
    using SelectionHandler = std::function<void()>;

    // `list` may be null until the page has made it.
    void Attach(Lumo::DListBox* list, SelectionHandler onSelection);

    void DeleteAllItems() override;
    // `text` is the stored name; the list shows its display form.
    int AddString(const std::wstring& text, long data, int image) override;
    bool DeleteItem(int index) override;
    int GetItemCount() const override;
    std::wstring GetItemText(int index) const override;
    long GetItemData(int index) const override;
    void ModifyItemString(int index, const std::wstring& text) override;
    bool SetCurSel(int index) override;
    int GetCurSel() const override;
    int SetCurData(long data) override;
    void ShowEdit() override;

    // The shown form of a stored name in the current language.
    static std::wstring DisplayName(const std::wstring& storedName);

private:
    Lumo::DListBox* m_list = nullptr;
    SelectionHandler m_onSelection;
};

} // namespace keystead::macros
