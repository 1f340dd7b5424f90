/*
 * Adapts a Lumo::DListBox to the base::ItemListView interface, so the profile and macro list
 * models work against that interface alone. Each override forwards to the list call of the same
 * name, converting std::wstring to a C string on the way in.
 */
#pragma once
#include "lumo/DListBox.h"
#include "base/ItemListView.h"

// The profile and macro lists' control behind the list interface the models use.
namespace keystead::profiles {

class NameListAdapter : public base::ItemListView {
public:
    explicit NameListAdapter(Lumo::DListBox& list) : m_list(list) {}

    void DeleteAllItems() override { m_list.DeleteAllItems(); }
    int AddString(const std::wstring& text, long data, int image) override
    {
        return m_list.AddString(text.c_str(), data, image);
    }
    // The list's nonzero result becomes true; SetCurSel converts its result the same way.
    bool DeleteItem(int index) override { return m_list.DeleteItem(index) != 0; }
    int GetItemCount() const override { return m_list.GetItemCount(); }
    std::wstring GetItemText(int index) const override { return m_list.GetItemText(index); }
    long GetItemData(int index) const override { return m_list.GetItemData(index); }
    void ModifyItemString(int index, const std::wstring& text) override { m_list.ModifyItemString(index, text.c_str()); }
    bool SetCurSel(int index) override { return m_list.SetCurSel(index) != 0; }
    int GetCurSel() const override { return m_list.GetCurSel(); }
    int SetCurData(long data) override { return m_list.SetCurData(data); }
    void ShowEdit() override { m_list.ShowEdit(); }

private:
    // Held by reference: the adapter does not own the list, which must outlive it.
    Lumo::DListBox& m_list;
};

} // namespace keystead::profiles
