#pragma once
#include <string>

// The prompts the pages show through the main window: the skinned message box and the system one.
namespace keystead::keys {

class PagePrompts {
public:
    virtual ~PagePrompts() = default;
    // Style 0 one button, 4 two buttons; the result is 2 when the user refused.
    virtual int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) = 0;
    // The system message box with an OK button.
    virtual void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) = 0;
};

} // namespace keystead::keys
