#pragma once
#include "lumo/Types.h"

// Before the window changes under the user's hands (a keyboard comes or goes, the program
// ends), whatever the user had open on top of it goes: every modal dialog above the main
// window (a message box as declined, result 2; the others with 0), the menus and drop-down
// lists, and the key tip is hidden.
namespace keystead::shell {

void CloseOwnPopups(Lumo::HWND mainWindow);

} // namespace keystead::shell
