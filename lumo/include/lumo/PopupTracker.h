#pragma once
#include "lumo/Messages.h"
#include "lumo/Types.h"

// Pop-ups that never take the keyboard focus (drop-down lists, menus) cannot learn from
// their own activation that the user went elsewhere. They are listed here with their
// owner; a press in any other window of the program or the owner losing activation closes
// them (WM_CLOSE posted to the pop-up); the owner going away closes them at once. When the owner's activation
// went to one of the pop-ups themselves (a desktop whose focus follows the pointer), they
// stay open.
namespace Lumo::PopupTracker {

// Posted to a pop-up when its owner lost activation; the pop-up closes when, by the time
// it arrives, no pop-up has taken the activation.
constexpr UINT WM_POPUP_OWNER_INACTIVE = WM_USER + 67;

void Open(HWND popup, HWND owner);
// The owner is being destroyed: its pop-ups close (and free themselves) before it goes.
void OwnerDestroyed(HWND owner);
void Closed(HWND popup);
bool IsOpen(HWND popup);
// Called for every message a window receives, before the window handles it.
void BeforeMessage(HWND target, UINT message, WPARAM wParam);

} // namespace Lumo::PopupTracker
