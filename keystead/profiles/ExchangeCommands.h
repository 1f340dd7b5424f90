#pragma once
#include <string>

namespace keystead::base { class ItemListView; }
namespace keystead::store { class DataStore; }

// The import and export buttons of the key page and the macro page, after the file dialog
// has given a path. Each returns whether a file was written or read.
namespace keystead::profiles {

class ProfileHost;
class ProfileManager;

class ExchangeCommands {
public:
    ExchangeCommands(store::DataStore& store, ProfileManager& profiles, base::ItemListView& profileList, base::ItemListView& macroList,
                     ProfileHost& host);

    // Whether a profile is selected for export; without one the user is told so.
    bool ProfileSelectedForExport();
    // Whether a macro is selected for export; without one the user is told so.
    bool MacroSelectedForExport();

    // The selected profile; without a selection, or when the file cannot be written, a message is
    // shown and nothing is written.
    bool ExportProfile(const std::wstring& path);
    // Imports the macros and the profile of a file, lists them and activates the profile. Keys
    // that would start programs, open addresses or type texts are listed first and come along
    // only when the user agrees; key items this keyboard cannot carry out are left out, and the
    // user is told how many. With the profile list full the profile-limit message is shown
    // instead and nothing changes; a file beyond the import limits, one that is not a profile
    // file, or one that cannot be stored, changes nothing either and says so.
    bool ImportProfile(const std::wstring& path);
    // The selected macro; without a selection a message is shown and nothing is written.
    bool ExportMacro(const std::wstring& path);
    // Imports a macro file and appends the macro to the macro list; a failure says why.
    bool ImportMacro(const std::wstring& path);

private:
    void Tell(int messageText, int captionText);

    store::DataStore& m_store;
    ProfileManager& m_profiles;
    base::ItemListView& m_profileList;
    base::ItemListView& m_macroList;
    ProfileHost& m_host;
};

} // namespace keystead::profiles
