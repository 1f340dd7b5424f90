#pragma once
#include <map>
#include <string>

// What the profile and exchange operations ask of the main window and its key page. The current
// profile is the session state's, which the profile list writes before calling these.
namespace keystead::profiles {

class ProfileHost {
public:
    virtual ~ProfileHost() = default;
    // Shows the current profile's key assignments on the key page.
    virtual void ShowProfileKeys() = 0;
    // Hands the current profile's key table to the software key execution.
    virtual void ApplyKeyTable() = 0;
    virtual void EnableKeyPicture(bool enabled) = 0;
    // Queues the upload of the current profile to the keyboard, with the wait dialog.
    virtual void QueueProfileUpload() = 0;
    // The skinned message box: style 0 one button, 4 two buttons; 2 means refused.
    virtual int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) = 0;
    // The system message box with an OK button.
    virtual void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) = 0;
    // The keys of the keyboard model's layout as the key page shows them: key code -> name.
    virtual std::map<int, std::wstring> ModelKeys() = 0;
};

namespace MessageStyle {
constexpr int OneButton = 0;
constexpr int TwoButtons = 4;
} // namespace MessageStyle

} // namespace keystead::profiles
