/*
 * Converts the main window's own key messages into keyboard-hook events (platform::KeyHookEvent).
 */
#include "macros/WindowKeyEvent.h"

#include "lumo/Messages.h"

namespace keystead::macros {

bool IsKeyMessage(Lumo::UINT message, bool& pressed)
{
    pressed = message == Lumo::WM_KEYDOWN || message == Lumo::WM_SYSKEYDOWN;
    return pressed || message == Lumo::WM_KEYUP || message == Lumo::WM_SYSKEYUP;
}

bool WindowKeyToHookEvent(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam, platform::KeyHookEvent& event)
{
    bool pressed = false;
    if (!IsKeyMessage(message, pressed))
        return false;
    const bool alt = message == Lumo::WM_SYSKEYDOWN || message == Lumo::WM_SYSKEYUP;
    // Bits 16 to 23 of lParam hold the scan code. The translation is kept only when its
    // virtual-key code equals wParam. Otherwise a bare event is built from wParam, with the up
    // flag for a release.
    const int scanCode = int((lParam >> 16) & 0xFF);
    if (platform::TranslateSdlKey(scanCode, pressed, true, alt, event) && event.vkCode == wParam)
        return true;
    event = {};
    event.message = message;
    event.vkCode = uint32_t(wParam);
    event.flags = pressed ? 0u : platform::kHookFlagUp;
    return true;
}

} // namespace keystead::macros
