#pragma once
#include "lumo/Types.h"

namespace Lumo {
class MTabLayout;
}

// One page of the main window. The window owns the page object and its container (an
// MTabLayout); the page owns the controls it creates in that container and knows nothing of
// the window beyond what its constructor was handed.
namespace keystead::base {

class Page {
public:
    virtual ~Page() = default;

    // Creates the page's controls inside its container, once, while the window builds its UI.
    // `client` is the main window's client rectangle; control rectangles are in its coordinates.
    virtual void Create(Lumo::MTabLayout& container, Lumo::Rect client) = 0;
    // Places the controls for a new client rectangle.
    virtual void Layout(Lumo::Rect client) = 0;
    // A control notification (control id, notification code, parameters). True when the id
    // belongs to this page and the page acted on it.
    virtual bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) = 0;
    // Re-reads every text, tooltip and list text from the current language file.
    virtual void ApplyLanguage() = 0;
    // The page's tab was selected (each time, also when it already was).
    virtual void OnSelected() = 0;
    // The store changed under the page (the worker's page refresh, a factory reset): the page
    // reads again what it shows. On the window's thread.
    virtual void Reload() {}
    // A window message before the window handles it: a menu's choice that a pop-up of the page
    // posts, and the window's key messages (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP,
    // WM_CHAR). True when the page took it and nothing else should.
    virtual bool OnPageMessage(Lumo::UINT, Lumo::WPARAM, Lumo::LPARAM) { return false; }
};

} // namespace keystead::base
