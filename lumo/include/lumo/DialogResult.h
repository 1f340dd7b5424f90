#pragma once

// How a modal window ended, and the button sets of a prompt. The numbers are those
// ShowModal returns and WM_CLOSE carries in wParam, so both forms compare equal.
namespace Lumo {

enum class DialogResult : int {
    None = 0, // closed without a choice
    Ok = 1,
    Cancel = 2, // also the answer of a prompt closed from outside
    Yes = 6,
    No = 7,
};

// The buttons of a message box.
enum class MessageBoxStyle : int {
    OneButton = 0,
    TwoButtons = 4,
};

constexpr int ToInt(DialogResult r) { return static_cast<int>(r); }
constexpr int ToInt(MessageBoxStyle s) { return static_cast<int>(s); }
// Unknown numbers read as None.
constexpr DialogResult ToDialogResult(int value)
{
    switch (value) {
    case 1: return DialogResult::Ok;
    case 2: return DialogResult::Cancel;
    case 6: return DialogResult::Yes;
    case 7: return DialogResult::No;
    default: return DialogResult::None;
    }
}
// Unknown numbers read as one button.
constexpr MessageBoxStyle ToMessageBoxStyle(int value)
{
    return value == ToInt(MessageBoxStyle::TwoButtons) ? MessageBoxStyle::TwoButtons : MessageBoxStyle::OneButton;
}

} // namespace Lumo
