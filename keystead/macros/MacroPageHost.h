#pragma once
#include <string>

// What the macro page needs of the program around it.
namespace keystead::macros {

class MacroPageHost {
public:
    virtual ~MacroPageHost() = default;
    // The key table changed (a macro's events, settings or existence): the software key
    // execution takes it again.
    virtual void KeyTableChanged() = 0;
    // The main window's page tabs, disabled while a macro is being recorded.
    virtual void EnablePageTabs(bool enabled) = 0;
    // While on (a recording), the keyboard's own keys reach the window as key messages whatever
    // window has the focus, and nowhere else.
    virtual void CaptureKeyboard(bool on) = 0;
    // The skinned message box (style 0: one button); 2 means refused.
    virtual int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) = 0;
    // Writes the macro selected in the page's list (MacroPage::MacroList) to a file the user
    // chooses; says so when none is selected or the file cannot be written.
    virtual void ExportMacro() = 0;
    // Reads a macro file the user chooses into the store and appends the macro to the page's
    // list; says why when it cannot. True when a macro was added.
    virtual bool ImportMacro() = 0;
};

} // namespace keystead::macros
