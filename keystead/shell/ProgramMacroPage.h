#pragma once
#include "macros/MacroPageHost.h"

#include <memory>

namespace keystead::shell { class ProgramSoftKeys; }

namespace keystead::macros {
class MacroPage;
}

// The macro page as the running program has it: on the default model's store, its changes
// handed to the software key execution and the key page, recordings fed from the keyboard
// through the filter, macro files through the key page's exchange dialogs.
namespace keystead::shell {

class KeyboardDlg;
class ProgramKeyPage;

class ProgramMacroPage : private macros::MacroPageHost {
public:
    ProgramMacroPage(KeyboardDlg& window, ProgramSoftKeys& softKeys, ProgramKeyPage& keyPage);
    ~ProgramMacroPage() override;

    // The page for the window; this object must outlive it.
    std::unique_ptr<macros::MacroPage> MakePage();

private:
    void KeyTableChanged() override;
    void EnablePageTabs(bool enabled) override;
    void CaptureKeyboard(bool on) override;
    int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) override;
    void ExportMacro() override;
    bool ImportMacro() override;

    KeyboardDlg& m_window;
    ProgramSoftKeys& m_softKeys;
    ProgramKeyPage& m_keyPage;
};

} // namespace keystead::shell
