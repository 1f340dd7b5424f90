#include "profiles/ExchangeCommands.h"

#include "profiles/ExchangeFiles.h"
#include "profiles/ExchangeImport.h"
#include "profiles/ItemListView.h"
#include "profiles/ProfileHost.h"
#include "profiles/ProfileManager.h"
#include "base/Language.h"

namespace {
constexpr int kNoImage = -1;
// Caption and message of the prompts when nothing is selected for export.
constexpr int kExportProfileCaption = 152;
constexpr int kNoProfileSelectedText = 154;
constexpr int kExportMacroCaption = 539;
constexpr int kNoMacroSelectedText = 540;
} // namespace

ExchangeCommands::ExchangeCommands(DataStore& store, ProfileManager& profiles, ItemListView& profileList,
                                   ItemListView& macroList, ProfileHost& host)
    : m_store(store), m_profiles(profiles), m_profileList(profileList), m_macroList(macroList), m_host(host)
{
}

bool ExchangeCommands::ExportProfile(const std::wstring& path)
{
    const int sel = m_profileList.GetCurSel();
    if (sel < 0) {
        m_host.ShowSystemMessage(GetLanguageText(kNoProfileSelectedText), GetLanguageText(kExportProfileCaption));
        return false;
    }
    return ::ExportProfile(m_store, static_cast<int>(m_profileList.GetItemData(sel)), m_profileList.GetItemText(sel),
                           path);
}

bool ExchangeCommands::ImportProfile(const std::wstring& path)
{
    // An import is a new profile like any other, and a file is refused whole when it holds more
    // than a profile can: both with the message of the profile limit.
    if (m_profileList.GetItemCount() >= ProfileManager::kMaxProfiles) {
        m_profiles.ShowProfileLimit();
        return false;
    }
    const ProfileImport result = ::ImportProfile(m_store, path);
    if (result.status == ImportStatus::TooLarge)
        m_profiles.ShowProfileLimit();
    if (result.status != ImportStatus::Imported)
        return false;
    for (const ImportedMacro& m : result.macros) {
        const int index = m_macroList.AddString(m.name, m.id, kNoImage);
        m_macroList.SetCurSel(index);
    }
    m_profiles.AddImportedProfile(result.name, result.profileId);
    return true;
}

bool ExchangeCommands::ExportMacro(const std::wstring& path)
{
    const int sel = m_macroList.GetCurSel();
    if (sel < 0) {
        m_host.ShowSystemMessage(GetLanguageText(kNoMacroSelectedText), GetLanguageText(kExportMacroCaption));
        return false;
    }
    return ::ExportMacro(m_store, static_cast<int>(m_macroList.GetItemData(sel)), path);
}

bool ExchangeCommands::ImportMacro(const std::wstring& path)
{
    const MacroImport result = ::ImportMacro(m_store, path);
    if (result.status != ImportStatus::Imported)
        return false;
    m_macroList.AddString(result.macro.name, result.macro.id, kNoImage);
    return true;
}

