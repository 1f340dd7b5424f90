#pragma once
#include "base/SessionState.h"

#include <string>
#include <vector>

namespace keystead::base { class ItemListView; }
namespace keystead::store { class DataStore; }

// The profile list of the key page: its store rules, adding, deleting, renaming and activation.
namespace keystead::profiles {

class ProfileHost;

class ProfileManager {
public:
    static constexpr int kMaxProfiles = 200;
    static constexpr int kProfileStemText = 65;
    static constexpr int kProfileLimitText = 295;

    struct Item {
        std::wstring text;  // display name
        int id = 0;
    };

    // The current profile and layer are kept in `session`, where the worker and the software key
    // execution read them.
    ProfileManager(store::DataStore& store, base::ItemListView& list, ProfileHost& host, keystead::base::SessionState& session);

    int CurrentProfileId() const { return m_session.ProfileId(); }
    int CurrentLayer() const { return m_session.Layer(); }

    // The store half of loading the list (may run on the worker thread): creates the three default
    // profiles of an empty database and makes sure one profile is marked active. Returns the items
    // and sets `activeId`.
    std::vector<Item> ReadProfileList(int& activeId);
    // The list half: fills the list, selects the active profile and shows it on the key page.
    void ShowProfileList(const std::vector<Item>& items, int activeId);
    void LoadProfileList();

    void AddProfileItem();
    // The message that no more profiles can be kept.
    void ShowProfileLimit();
    void DeleteProfileItem();
    void BeginRenameProfile();
    // Notification 2 (selection) and 29 (in-place rename ended) of the list.
    void OnProfileListNotify(int code);
    // Selects the profile in the list and activates it as a click on it does (a key that switches
    // profiles); false when the list holds no such profile.
    bool SelectProfile(int id);

    // For other programs (no prompts; the caller has checked the name): a new profile of that
    // name appended to the list, not made current (its id; 0 when the store refused it); a
    // profile renamed in store and list; a profile removed as the delete button removes the
    // selected one (false for the last profile or one the list does not hold).
    int AddNamedProfile(const std::wstring& name);
    bool RenameProfileTo(int id, const std::wstring& name);
    bool RemoveProfile(int id);
    int ProfileCount() const;

    // Appends a profile made elsewhere (an import), selects it, marks it active and activates it.
    void AddImportedProfile(const std::wstring& name, int id);

private:
    // The three profiles, configuration rows and active mark of an empty database, all or none.
    void CreateDefaultProfiles();
    void Activate(int id);

    store::DataStore& m_store;
    base::ItemListView& m_list;
    ProfileHost& m_host;
    keystead::base::SessionState& m_session;
};

} // namespace keystead::profiles
