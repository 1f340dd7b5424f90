#pragma once
#include "lumo/Types.h"
#include "platform/input/KeyCapture.h"

namespace keystead::macros {

// Whether `message` presses a key (WM_KEYDOWN, WM_SYSKEYDOWN) or releases one (WM_KEYUP,
// WM_SYSKEYUP); false for anything else.
bool IsKeyMessage(Lumo::UINT message, bool& pressed);

// A key message of our window in the keyboard hook's terms: the scan code byte of lParam names
// the key when it agrees with the virtual-key code; otherwise the code alone, as an unextended
// key. False when the message is no key message.
bool WindowKeyToHookEvent(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam, platform::KeyHookEvent& event);

} // namespace keystead::macros
