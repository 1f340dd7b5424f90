/*
 * Adapts the generic macro page to the program as its host. The page is built on the soft keys'
 * store. File buttons and key-table changes are passed to the key page, tab locking to the window,
 * and keyboard capture to the soft keys.
 */
#include "shell/ProgramMacroPage.h"

#include "macros/MacroPage.h"
#include "shell/KeyboardDlg.h"
#include "shell/ProgramKeyPage.h"
#include "shell/ProgramSoftKeys.h"
#include "shell/Prompts.h"
#include "shell/UiLog.h"

namespace keystead::shell {

ProgramMacroPage::ProgramMacroPage(KeyboardDlg& window, ProgramSoftKeys& softKeys, ProgramKeyPage& keyPage)
    : m_window(window), m_softKeys(softKeys), m_keyPage(keyPage)
{
}

ProgramMacroPage::~ProgramMacroPage() = default;

std::unique_ptr<macros::MacroPage> ProgramMacroPage::MakePage()
{
    macros::MacroPageHost& host = *this;
    return std::make_unique<macros::MacroPage>(m_softKeys.Store(), host);
}

// A deleted macro also leaves the keys that played it: the key page shows that.
void ProgramMacroPage::KeyTableChanged() { m_keyPage.MacrosChanged(); }

void ProgramMacroPage::EnablePageTabs(bool enabled) { m_window.EnablePageTabs(enabled); }

void ProgramMacroPage::CaptureKeyboard(bool on)
{
    // The window's handle goes with the capture request, and the log marks where recording starts
    // and ends.
    m_softKeys.CaptureKeys(on, m_window.GetSafeHwnd());
    LogUi(on ? "macro recording" : "macro recorded");
}

int ProgramMacroPage::ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style)
{
    return shell::ShowMessageBox(message, &m_window, caption, style);
}

void ProgramMacroPage::ExportMacro() { m_keyPage.ExportMacro(); }

bool ProgramMacroPage::ImportMacro() { return m_keyPage.ImportMacro(); }

} // namespace keystead::shell
