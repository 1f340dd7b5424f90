/*
 * Test doubles for the profile code: ItemList keeps list entries in a vector with a selection
 * index, and Host records each request from the profile operations as one line of text in `calls`.
 * Tests drive the code under test, then compare `items`, `sel`, `editRequests` and `calls` with
 * expected values. Host's `session` holds the current profile, so each "reload" and "table" line
 * carries the id that was current when it was asked for. Message boxes return `answer`, so a test
 * can accept or refuse a prompt.
 */
#pragma once
#include "base/ItemListView.h"
#include "base/SessionState.h"
#include "profiles/ProfileHost.h"

#include <map>

#include <string>
#include <vector>

namespace testdoubles {

// A list that keeps its items like the list control does.
class ItemList : public keystead::base::ItemListView {
public:
    struct Item {
        std::wstring text;
        long data;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    // Selected index. -1 means no selection, which DeleteAllItems and DeleteItem both restore.
    int sel = -1;
    // Counts ShowEdit calls, so a test can see that an in-place rename was asked for.
    int editRequests = 0;

    void DeleteAllItems() override { items.clear(); sel = -1; }
    // Appends whatever the third argument is and returns the new index, e.g. 0 for the first item.
    int AddString(const std::wstring& text, long data, int) override
    {
        items.push_back({text, data});
        return static_cast<int>(items.size()) - 1;
    }
    bool DeleteItem(int i) override
    {
        if (!Valid(i))
            return false;
        items.erase(items.begin() + i);
        // Any deletion clears the selection, even when another item than the selected one went.
        sel = -1;
        return true;
    }
    int GetItemCount() const override { return static_cast<int>(items.size()); }
    std::wstring GetItemText(int i) const override { return Valid(i) ? items[static_cast<size_t>(i)].text : L""; }
    long GetItemData(int i) const override { return Valid(i) ? items[static_cast<size_t>(i)].data : 0; }
    void ModifyItemString(int i, const std::wstring& text) override
    {
        if (Valid(i))
            items[static_cast<size_t>(i)].text = text;
    }
    bool SetCurSel(int i) override
    {
        // -1 is accepted and clears the selection. Any other index outside the list is refused and
        // leaves sel unchanged.
        if (i < -1 || i >= GetItemCount())
            return false;
        sel = i;
        return true;
    }
    int GetCurSel() const override { return sel; }
    int SetCurData(long data) override
    {
        // Selects the first item whose data matches and returns its index. With no match it
        // returns -1 and sel stays as it was.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].data == data)
                return sel = static_cast<int>(i);
        return -1;
    }
    void ShowEdit() override { ++editRequests; }

private:
    // Bounds check shared by the accessors. Reads out of range give an empty text or 0 data
    // instead.
    bool Valid(int i) const { return i >= 0 && i < GetItemCount(); }
};

// Records what the profile operations ask of the main window; answers message boxes with `answer`.
class Host : public keystead::profiles::ProfileHost {
public:
    std::vector<std::wstring> calls;
    // Tests set 2 to refuse the delete prompt and 1 to accept it.
    int answer = 1;
    // Where the profile list keeps the current profile (the main window's in the program).
    keystead::base::SessionState session;

    void ShowProfileKeys() override { calls.push_back(L"reload " + std::to_wstring(session.ProfileId())); }
    void ApplyKeyTable() override { calls.push_back(L"table " + std::to_wstring(session.ProfileId())); }
    void EnableKeyPicture(bool on) override { calls.push_back(on ? L"picture on" : L"picture off"); }
    void QueueProfileUpload() override { calls.push_back(L"upload"); }
    int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) override
    {
        // Caption, message and style in one line, e.g. "box Delete/Delete? 4".
        calls.push_back(L"box " + caption + L"/" + message + L" " + std::to_wstring(style));
        return answer;
    }
    void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) override
    {
        calls.push_back(L"system " + caption + L"/" + message);
    }
    // Every one-byte key code but the unassignable 255, named K<code>.
    std::map<int, std::wstring> keys = [] {
        std::map<int, std::wstring> all;
        // Starts at 1, so code 0 is missing as well: 254 entries.
        for (int code = 1; code < 255; ++code)
            all.emplace(code, L"K" + std::to_wstring(code));
        return all;
    }();
    std::map<int, std::wstring> ModelKeys() override { return keys; }
};

} // namespace testdoubles
