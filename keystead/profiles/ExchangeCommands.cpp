/*
 * Carries out profile and macro import and export once a path is known. It checks the list
 * selections, calls the exchange file functions with the store, puts what was imported into the
 * lists, and turns each failure into a message box through the host. Export takes the selected
 * item's data as the store id and its text as the profile name. Profile import first checks the
 * profile limit. It then passes the import a question that lists the active keys, and the answer
 * decides whether those keys come along.
 */
#include "profiles/ExchangeCommands.h"

#include "profiles/ExchangeFiles.h"
#include "profiles/ExchangeImport.h"
#include "profiles/ExchangeTexts.h"
#include "base/ItemListView.h"
#include "profiles/ProfileHost.h"
#include "profiles/ProfileManager.h"
#include "base/Language.h"
#include "keycodes/KeyFunction.h"

#include <map>
#include <vector>

using keystead::base::GetLanguageText;
using keystead::base::ItemListView;
using keystead::store::DataStore;

namespace keystead::profiles {

namespace {

constexpr int kNoImage = -1;
// The message box result counted as a refusal; any other answer to the two-button question counts
// as agreement.
constexpr int kRefused = 2;
// The question lists this many keys, each text cut to this many characters; a longer list ends
// with how many more there are.
constexpr size_t kListedKeys = 8;
constexpr size_t kListedText = 48;

// A text over 48 characters keeps its first 47 plus an ellipsis, so a 100-character path shows as
// 48 characters in all.
std::wstring Shortened(const std::wstring& text)
{
    return text.size() <= kListedText ? text : text.substr(0, kListedText - 1) + L"…";
}

// Launch and web address keys get their own labels; every other kind, type text among them, gets
// the text label.
int KindLabel(int kind)
{
    switch (kind) {
    case keycodes::KeyKind::Launch: return ExchangeText::kLaunchLabel;
    case keycodes::KeyKind::WebAddress: return ExchangeText::kWebLabel;
    default: return ExchangeText::kTextLabel;
    }
}

// "<key>: <what it does>: <program, address or text>", one line per key.
std::wstring ActiveKeyList(const std::vector<ActiveKey>& keys, const std::map<int, std::wstring>& names)
{
    std::wstring list;
    // At most kListedKeys lines; a key the model's table has no name for shows its code number.
    // With 11 active keys, 8 lines follow and then "(+3)".
    for (size_t i = 0; i < keys.size() && i < kListedKeys; ++i) {
        const auto name = names.find(keys[i].keyCode);
        list += L"\n" + (name != names.end() ? name->second : std::to_wstring(keys[i].keyCode)) + L": "
            + GetLanguageText(KindLabel(keys[i].kind)) + L": " + Shortened(keys[i].text);
    }
    if (keys.size() > kListedKeys)
        list += L"\n(+" + std::to_wstring(keys.size() - kListedKeys) + L")";
    return list;
}

std::wstring WithCount(std::wstring text, int count)
{
    // Only the first "%d" is replaced; a text without one comes back unchanged.
    if (const size_t at = text.find(L"%d"); at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(count));
    return text;
}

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
    // The item data holds the profile's store id, and the item text becomes the name attribute of
    // the file's profileinfo.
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
    // The model's key table names the keys in the question and also decides which key codes the
    // import accepts; items on other keys are left out.
    const std::map<int, std::wstring> keys = m_host.ModelKeys();
    // Keys that would run something on this computer are shown before anything is stored, and
    // come along only when the user agrees.
    const auto agree = [&](const std::vector<ActiveKey>& active) {
        const std::wstring question = GetLanguageText(ExchangeText::kActiveKeysFound) + ActiveKeyList(active, keys) + L"\n"
            + GetLanguageText(ExchangeText::kImportActiveKeys);
        return m_host.ShowMessageBox(question, GetLanguageText(ExchangeText::kImportProfileCaption),
                                     MessageStyle::TwoButtons) != kRefused;
    };
    // The question is asked, if at all, after the file has been read and before anything is
    // stored, and storing runs in one transaction.
    const ProfileImport result = profiles::ImportProfile(m_store, path, keys, agree);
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
    // Each new macro is appended and selected in turn, so the last one stays selected. Macros
    // whose names existed already are not in this list, since their keys play the existing ones.
    for (const ImportedMacro& m : result.macros) {
        const int index = m_macroList.AddString(m.name, m.id, kNoImage);
        m_macroList.SetCurSel(index);
    }
    m_profiles.AddImportedProfile(result.name, result.profileId);
    // leftOut counts items this keyboard cannot carry out and profile-switch keys whose profile
    // does not exist here.
    if (result.leftOut > 0)
        m_host.ShowMessageBox(WithCount(GetLanguageText(ExchangeText::kItemsLeftOut), result.leftOut),
                              GetLanguageText(ExchangeText::kImportProfileCaption), MessageStyle::OneButton);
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
    // Each failure status gets its own message, and the macro is listed only when the store took
    // it.
    const MacroImport result = profiles::ImportMacro(m_store, path);
    if (result.status == ImportStatus::NotAnExchangeFile)
        Tell(ExchangeText::kNotAMacroFile, ExchangeText::kImportMacroCaption);
    else if (result.status == ImportStatus::TooLarge)
        Tell(ExchangeText::kBeyondTheLimits, ExchangeText::kImportMacroCaption);
    else if (result.status == ImportStatus::StoreFailed)
        Tell(ExchangeText::kNotStored, ExchangeText::kImportMacroCaption);
    if (result.status != ImportStatus::Imported)
        return false;
    // Unlike a profile import, the new macro is appended without being selected.
    m_macroList.AddString(result.macro.name, result.macro.id, kNoImage);
    return true;
}

} // namespace keystead::profiles
