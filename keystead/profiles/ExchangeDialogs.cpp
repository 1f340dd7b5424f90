/*
 * Puts the platform file chooser in front of ExchangeCommands. Each operation builds a request
 * filtered to *.xml with a localized title, converts between the program's wide strings and the
 * chooser's UTF-8, and hands a chosen path to the matching command. Exports check the selection
 * before the chooser opens and suggest the selected item's name as the file name.
 */
#include "profiles/ExchangeDialogs.h"

#include "platform/text/TextCodec.h"
#include "platform/desktop/FileDialog.h"
#include "profiles/ExchangeCommands.h"
#include "profiles/ExchangeTexts.h"
#include "base/ItemListView.h"
#include "profiles/ProfileHost.h"
#include "base/Language.h"

using keystead::base::GetLanguageText;
using keystead::base::ItemListView;

namespace keystead::profiles {

namespace {

constexpr const char* kPattern = "*.xml";

// The selected item's text plus ".xml", so "Gaming" becomes "Gaming.xml"; empty with no selection.
std::wstring SelectedText(const ItemListView& list)
{
    const int sel = list.GetCurSel();
    return sel >= 0 ? list.GetItemText(sel) + L".xml" : std::wstring();
}

} // namespace

ExchangeDialogs::ExchangeDialogs(ExchangeCommands& commands, platform::FileDialog& files, ProfileHost& host,
                                 const ItemListView& profileList, const ItemListView& macroList)
    : m_commands(commands), m_files(files), m_host(host), m_profileList(profileList), m_macroList(macroList)
{
}

std::optional<std::wstring> ExchangeDialogs::Choose(bool save, const char* filterName, int captionText,
                                                    const std::wstring& suggestedName)
{
    platform::FileDialogRequest request;
    request.save = save;
    request.title = platform::ToUtf8(GetLanguageText(captionText));
    request.filterName = filterName;
    request.pattern = kPattern;
    request.suggestedName = platform::ToUtf8(suggestedName);
    const platform::FileDialogResult result = m_files.Run(request);
    // Only an unavailable chooser is reported. Any outcome but Chosen, or an empty path, returns
    // nothing without a message.
    if (result.outcome == platform::FileDialogResult::Outcome::Unavailable)
        m_host.ShowMessageBox(GetLanguageText(ExchangeText::kNoFileChooser), GetLanguageText(captionText),
                              MessageStyle::OneButton);
    if (result.outcome != platform::FileDialogResult::Outcome::Chosen || result.path.empty())
        return std::nullopt;
    return platform::FromUtf8(result.path);
}

bool ExchangeDialogs::ExportProfile()
{
    // Checked before the chooser opens, so no file is asked for when there is nothing to export;
    // the command checks the selection again.
    if (!m_commands.ProfileSelectedForExport())
        return false;
    const auto path = Choose(true, "Profile (*.xml)", ExchangeText::kExportProfileCaption, SelectedText(m_profileList));
    return path && m_commands.ExportProfile(*path);
}

bool ExchangeDialogs::ImportProfile()
{
    const auto path = Choose(false, "Custom Key (*.xml)", ExchangeText::kImportProfileCaption, L"");
    return path && m_commands.ImportProfile(*path);
}

bool ExchangeDialogs::ExportMacro()
{
    if (!m_commands.MacroSelectedForExport())
        return false;
    const auto path = Choose(true, "Macro (*.xml)", ExchangeText::kExportMacroCaption, SelectedText(m_macroList));
    return path && m_commands.ExportMacro(*path);
}

bool ExchangeDialogs::ImportMacro()
{
    const auto path = Choose(false, "Macros (*.xml)", ExchangeText::kImportMacroCaption, L"");
    return path && m_commands.ImportMacro(*path);
}

} // namespace keystead::profiles
