/*
 * Keeps the key page's profile list, the data store and the session's current profile in step.
 * Loading has two halves: ReadProfileList works on the store alone, seeding an empty database and
 * making sure an active mark exists, and ShowProfileList then fills the list and shows the active
 * profile. Adding, deleting and the renames and removals for other programs change the store first
 * and touch the list only once the store has accepted the change. Whenever the current profile
 * changes, its keys are shown through the host; deletions also queue an upload to the keyboard.
 */
#include "profiles/ProfileManager.h"

#include "base/ItemListView.h"
#include "base/Language.h"
#include "base/ProfileNames.h"
#include "lumo/Notifications.h"
#include "profiles/ProfileHost.h"
#include "store/DataStore.h"
#include "store/StoreTransaction.h"

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageText;
using keystead::base::GetProfileDisplayName;
using keystead::base::IsBlockedName;
using keystead::base::ItemListView;
using keystead::base::MakeUniqueName;
using keystead::store::DataStore;
using keystead::store::ProfileData;
using keystead::store::StoreTransaction;

namespace keystead::profiles {

namespace {

// Used as the image index of every item, so profile rows carry no icon.
constexpr int kNoImage = -1;
constexpr int kDefaultProfileCount = 3;

// Read anew on each call, so made names follow the current language.
std::wstring Stem() { return GetLanguageText(ProfileManager::kProfileStemText); }

} // namespace

ProfileManager::ProfileManager(DataStore& store, ItemListView& list, ProfileHost& host,
                               keystead::base::SessionState& session)
    : m_store(store), m_list(list), m_host(host), m_session(session)
{
}

std::vector<ProfileManager::Item> ProfileManager::ReadProfileList(int& activeId)
{
    std::vector<ProfileData> profiles;
    // After seeding, a second read picks up the rows just made. If seeding was rolled back, the
    // items stay empty and no active mark is set.
    if (m_store.GetProfiles(profiles) == 0) {
        CreateDefaultProfiles();
        m_store.GetProfiles(profiles);
    }
    std::vector<Item> items;
    const int language = GetCurrentLanguageId();
    const std::wstring stem = Stem();
    for (const ProfileData& p : profiles)
        items.push_back({GetProfileDisplayName(p.name, language, stem), p.profile});

    activeId = m_store.GetActiveProfile();
    // A database without an active mark takes the first listed profile. For example, profiles 4, 7
    // and 9 with active 0 make 4 active, and the mark is written back so the next load agrees.
    if (activeId == 0 && !items.empty()) {
        activeId = items.front().id;
        m_store.SetActiveProfile(activeId);
    }
    return items;
}

void ProfileManager::CreateDefaultProfiles()
{
    // All of the first start's rows or none: a start cut short must not leave one profile
    // without the others, the configuration rows or the active mark, for ever after.
    StoreTransaction transaction(m_store);
    int firstId = 0;
    for (int n = 1; n <= kDefaultProfileCount; ++n) {
        ProfileData p;
        p.name = Stem() + L" " + std::to_wstring(n);
        const int id = m_store.AddProfile(p);
        // An id of 0 or below means the store refused the row. Returning without Commit leaves the
        // transaction to undo the profiles already added.
        if (id <= 0)
            return;
        if (n == 1) {
            firstId = id;
            // The configuration rows are written once, together with the first profile.
            m_store.WriteDefaultConfig();
        }
    }
    // Commit comes only after the active mark is stored, so a failure there also discards the
    // profiles.
    if (m_store.SetActiveProfile(firstId))
        transaction.Commit();
}

void ProfileManager::ShowProfileList(const std::vector<Item>& items, int activeId)
{
    m_list.DeleteAllItems();
    for (const Item& item : items)
        m_list.AddString(item.text, item.id, kNoImage);
    // The session gets the active id and layer 0 before ShowProfileKeys draws that profile.
    m_session.SetProfileId(activeId);
    m_list.SetCurData(activeId);
    m_session.SetLayer(0);
    m_host.ShowProfileKeys();
}

void ProfileManager::LoadProfileList()
{
    int activeId = 0;
    const std::vector<Item> items = ReadProfileList(activeId);
    ShowProfileList(items, activeId);
}

void ProfileManager::AddProfileItem()
{
    // The list's item count is what is checked against kMaxProfiles.
    if (m_list.GetItemCount() >= kMaxProfiles) {
        ShowProfileLimit();
        return;
    }
    ProfileData p;
    // The name is made from the stem and the names already in the list.
    p.name = MakeUniqueName(Stem(), m_list);
    const int id = m_store.AddProfile(p);
    if (id <= 0)
        return;
    const int index = m_list.AddString(p.name, id, kNoImage);
    m_list.SetCurSel(index);
    Activate(id);
}

void ProfileManager::DeleteProfileItem()
{
    const int sel = m_list.GetCurSel();
    // The last remaining profile is never deleted, so some profile is always current.
    if (m_list.GetItemCount() <= 1 || sel < 0)
        return;
    // 2 is the refusal of the two-button box.
    if (m_host.ShowMessageBox(GetLanguageText(290), GetLanguageText(291), MessageStyle::TwoButtons) == 2)
        return;
    if (!m_store.DeleteProfile(static_cast<int>(m_list.GetItemData(sel))))
        return;
    m_list.DeleteItem(sel);
    // The item above the deleted one becomes selected, or the new first item. For example,
    // deleting index 3 selects 2, and deleting 0 selects the former index 1, now at 0.
    m_list.SetCurSel(sel > 0 ? sel - 1 : 0);
    m_session.SetProfileId(static_cast<int>(m_list.GetItemData(m_list.GetCurSel())));
    m_host.ShowProfileKeys();
    // A deleted profile's keys may still be on the keyboard: the new current profile goes up to it.
    m_host.QueueProfileUpload();
}

int ProfileManager::AddNamedProfile(const std::wstring& name)
{
    if (m_list.GetItemCount() >= kMaxProfiles)
        return 0;
    ProfileData p;
    p.name = name;
    const int id = m_store.AddProfile(p);
    if (id > 0)
        m_list.AddString(name, id, kNoImage);
    // Any non-positive store result is reported as 0.
    return id > 0 ? id : 0;
}

bool ProfileManager::RenameProfileTo(int id, const std::wstring& name)
{
    if (!m_store.RenameProfile(id, name))
        return false;
    // Every list item carrying this id is renamed, not only the first.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (static_cast<int>(m_list.GetItemData(i)) == id)
            m_list.ModifyItemString(i, name);
    return true;
}

bool ProfileManager::RemoveProfile(int id)
{
    int index = -1;
    for (int i = 0; i < m_list.GetItemCount() && index < 0; ++i)
        if (static_cast<int>(m_list.GetItemData(i)) == id)
            index = i;
    // The store delete is checked last, so it runs only for an id the list holds and only when
    // another profile would remain.
    if (index < 0 || m_list.GetItemCount() <= 1 || !m_store.DeleteProfile(id))
        return false;
    const bool current = id == m_session.ProfileId();
    const int selected = m_list.GetCurSel();
    m_list.DeleteItem(index);
    if (!current) { // the list keeps showing the profile it showed
        // Removing an item above the selection shifts the selection up by one; this keeps the same
        // profile selected.
        if (selected > index)
            m_list.SetCurSel(selected - 1);
        return true;
    }
    m_list.SetCurSel(index > 0 ? index - 1 : 0);
    m_session.SetProfileId(static_cast<int>(m_list.GetItemData(m_list.GetCurSel())));
    m_host.ShowProfileKeys();
    m_host.QueueProfileUpload();
    return true;
}

int ProfileManager::ProfileCount() const { return m_list.GetItemCount(); }

void ProfileManager::ShowProfileLimit()
{
    m_host.ShowMessageBox(GetLanguageText(kProfileLimitText), GetLanguageText(kProfileStemText), MessageStyle::OneButton);
}

void ProfileManager::BeginRenameProfile() { m_list.ShowEdit(); }

void ProfileManager::OnProfileListNotify(int code)
{
    const int sel = m_list.GetCurSel();
    if (code == static_cast<int>(Lumo::MN_CLICK)) {
        // A click that leaves no selection only disables the key picture.
        if (sel < 0) {
            m_host.EnableKeyPicture(false);
            return;
        }
        m_host.EnableKeyPicture(true);
        const int id = static_cast<int>(m_list.GetItemData(sel));
        m_session.SetProfileId(id);
        // The click makes the profile current for the session and stores it as the active one for
        // the next load.
        m_store.SetActiveProfile(id);
        m_host.ShowProfileKeys();
        m_host.ApplyKeyTable();
    } else if (code == static_cast<int>(Lumo::MN_EDITEND) && sel >= 0) {
        const int id = static_cast<int>(m_list.GetItemData(sel));
        const std::wstring text = m_list.GetItemText(sel);
        // An empty or blocked name is refused. The stored name is read back into the list, undoing
        // the in-place edit in the control.
        if (text.empty() || IsBlockedName(text)) {
            m_host.ShowMessageBox(GetLanguageText(330), GetLanguageText(33), MessageStyle::OneButton);
            std::wstring stored;
            m_store.GetProfileName(id, stored);
            m_list.ModifyItemString(sel, stored);
        } else {
            m_store.RenameProfile(id, text);
        }
    }
}

bool ProfileManager::SelectProfile(int id)
{
    // SetCurData returns below 0 when no item carries this id.
    if (m_list.SetCurData(id) < 0)
        return false;
    // Going through the click path applies the same session, store and host steps as a user's
    // click.
    OnProfileListNotify(static_cast<int>(Lumo::MN_CLICK));
    return true;
}

void ProfileManager::AddImportedProfile(const std::wstring& name, int id)
{
    const int index = m_list.AddString(name, id, kNoImage);
    m_list.SetCurSel(index);
    // Unlike AddProfileItem, this writes the active mark, so the imported profile is the one
    // loaded next time.
    m_store.SetActiveProfile(id);
    Activate(id);
}

void ProfileManager::Activate(int id)
{
    // Makes the profile current, shows its keys and hands its key table to software execution. It
    // writes no active mark and queues no upload.
    m_session.SetProfileId(id);
    m_host.ShowProfileKeys();
    m_host.ApplyKeyTable();
}

} // namespace keystead::profiles
