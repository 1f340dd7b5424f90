#include "shell/ProgramMacroPage.h"

#include "macros/MacroPage.h"
#include "shell/KeyboardDlg.h"
#include "shell/ProgramKeyPage.h"
#include "shell/ProgramSoftKeys.h"
#include "shell/Prompts.h"
#include "shell/UiLog.h"

namespace keystead::shell {

ProgramMacroPage::ProgramMacroPage(KeyboardDlg& window, ProgramSoftKeys& softKeys, ProgramKeyPage& keyPage)
    : window_(window), softKeys_(softKeys), keyPage_(keyPage)
{
}

ProgramMacroPage::~ProgramMacroPage() = default;

std::unique_ptr<macros::MacroPage> ProgramMacroPage::MakePage()
{
    macros::MacroPageHost& host = *this;
    return std::make_unique<macros::MacroPage>(softKeys_.Store(), host);
}

// A deleted macro also leaves the keys that played it: the key page shows that.
void ProgramMacroPage::KeyTableChanged() { keyPage_.MacrosChanged(); }

void ProgramMacroPage::EnablePageTabs(bool enabled) { window_.EnablePageTabs(enabled); }

void ProgramMacroPage::CaptureKeyboard(bool on)
{
    softKeys_.CaptureKeys(on, window_.GetSafeHwnd());
    LogUi(on ? "macro recording" : "macro recorded");
}

int ProgramMacroPage::ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style)
{
    return shell::ShowMessageBox(message, &window_, caption, style);
}

void ProgramMacroPage::ExportMacro() { keyPage_.ExportMacro(); }

bool ProgramMacroPage::ImportMacro() { return keyPage_.ImportMacro(); }

} // namespace keystead::shell
