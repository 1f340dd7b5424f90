#include "profiles/ExchangeCommands.h"

#include "profiles/ExchangeFiles.h"
#include "profiles/ExchangeImport.h"
#include "profiles/ExchangeTexts.h"
#include "base/ItemListView.h"
#include "profiles/ProfileHost.h"
#include "profiles/ProfileManager.h"
#include "base/Language.h"

using keystead::base::GetLanguageText;
using keystead::base::ItemListView;
using keystead::store::DataStore;

namespace keystead::profiles {

namespace {
constexpr int kNoImage = -1;
} // namespace

ExchangeCommands::ExchangeCommands(DataStore& store, ProfileManager& profiles, ItemListView& profileList,
                                   ItemListView& macroList, ProfileHost& host)
    : m_store(store), m_profiles(profiles), m_profileList(profileList), m_macroList(macroList), m_host(host)
{
}

void ExchangeCommands::Tell(int messageText, int captionText)
{
    m_host.ShowMessageBox(GetLanguageText(messageText), GetLanguageText(captionText), MessageStyle::OneButton);
}

bool ExchangeCommands::ProfileSelectedForExport()
{
    if (m_profileList.GetCurSel() >= 0)
        return true;
    m_host.ShowSystemMessage(GetLanguageText(ExchangeText::kNoProfileSelected),
                             GetLanguageText(ExchangeText::kExportProfileCaption));
    return false;
}

bool ExchangeCommands::MacroSelectedForExport()
{
    if (m_macroList.GetCurSel() >= 0)
        return true;
    m_host.ShowSystemMessage(GetLanguageText(ExchangeText::kNoMacroSelected),
                             GetLanguageText(ExchangeText::kExportMacroCaption));
    return false;
}

bool ExchangeCommands::ExportProfile(const std::wstring& path)
{
    if (!ProfileSelectedForExport())
        return false;
    const int sel = m_profileList.GetCurSel();
    if (profiles::ExportProfile(m_store, static_cast<int>(m_profileList.GetItemData(sel)), m_profileList.GetItemText(sel),
                        path))
        return true;
    Tell(ExchangeText::kNotWritten, ExchangeText::kExportProfileCaption);
    return false;
}

bool ExchangeCommands::ImportProfile(const std::wstring& path)
{
    // An import is a new profile like any other: the list's limit holds for it too.
    if (m_profileList.GetItemCount() >= ProfileManager::kMaxProfiles) {
        m_profiles.ShowProfileLimit();
        return false;
    }
    const ProfileImport result = profiles::ImportProfile(m_store, path);
    switch (result.status) {
    case ImportStatus::Imported:
        break;
    case ImportStatus::TooLarge:
        Tell(ExchangeText::kBeyondTheLimits, ExchangeText::kImportProfileCaption);
        return false;
    case ImportStatus::NotAnExchangeFile:
        Tell(ExchangeText::kNotAProfileFile, ExchangeText::kImportProfileCaption);
        return false;
    case ImportStatus::StoreFailed:
        Tell(ExchangeText::kNotStored, ExchangeText::kImportProfileCaption);
        return false;
    }
    for (const ImportedMacro& m : result.macros) {
        const int index = m_macroList.AddString(m.name, m.id, kNoImage);
        m_macroList.SetCurSel(index);
    }
    m_profiles.AddImportedProfile(result.name, result.profileId);
    return true;
}

bool ExchangeCommands::ExportMacro(const std::wstring& path)
{
    if (!MacroSelectedForExport())
        return false;
    if (profiles::ExportMacro(m_store, static_cast<int>(m_macroList.GetItemData(m_macroList.GetCurSel())), path))
        return true;
    Tell(ExchangeText::kNotWritten, ExchangeText::kExportMacroCaption);
    return false;
}

bool ExchangeCommands::ImportMacro(const std::wstring& path)
{
    const MacroImport result = profiles::ImportMacro(m_store, path);
    if (result.status == ImportStatus::NotAnExchangeFile)
        Tell(ExchangeText::kNotAMacroFile, ExchangeText::kImportMacroCaption);
    else if (result.status == ImportStatus::TooLarge)
        Tell(ExchangeText::kBeyondTheLimits, ExchangeText::kImportMacroCaption);
    else if (result.status == ImportStatus::StoreFailed)
        Tell(ExchangeText::kNotStored, ExchangeText::kImportMacroCaption);
    if (result.status != ImportStatus::Imported)
        return false;
    m_macroList.AddString(result.macro.name, result.macro.id, kNoImage);
    return true;
}

} // namespace keystead::profiles
