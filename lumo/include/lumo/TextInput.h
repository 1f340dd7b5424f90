#pragma once
#include "lumo/Types.h"

#include <string>

// Text an input method is composing for a window. The desktop hands it over on the event
// thread and posts WM_IME_COMPOSITION; the window's edit field takes it when it handles
// the message. Committed text arrives as WM_CHAR messages, one per character.
namespace Lumo::TextInput {

struct Composition {
    std::wstring text; // empty: the composition ended or was cancelled
    int cursor = 0;    // caret position inside text
};

void SetComposition(HWND window, Composition composition);
// The latest composition of the window (empty when none is pending).
Composition GetComposition(HWND window);
void Forget(HWND window);

} // namespace Lumo::TextInput
