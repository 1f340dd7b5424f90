/*
 * Keeps a mutex-guarded list of open pop-ups with their owners and closes them according to the
 * messages passed to BeforeMessage. A press aimed at any other window posts a close. An owner
 * losing activation posts WM_POPUP_OWNER_INACTIVE, which closes the pop-up unless some pop-up is
 * active. An owner's WM_DESTROY closes its pop-ups at once. Handles are gathered under the lock
 * and messages sent after releasing it, so handlers calling Closed do not block on the
 * non-recursive mutex.
 */
#include "lumo/PopupTracker.h"

#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Lumo::PopupTracker {
namespace {
struct Entry {
    HWND popup;
    HWND owner;
    bool active = false; // the pop-up holds the activation
};
std::mutex g_lock;
std::vector<Entry> g_open;

bool IsPress(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
           message == WM_RBUTTONDBLCLK || message == WM_NCLBUTTONDOWN;
}
} // namespace

void Open(HWND popup, HWND owner)
{
    std::lock_guard lock(g_lock);
    // Duplicates are not checked; Closed removes every entry for the handle.
    g_open.push_back({popup, owner, false});
}

void Closed(HWND popup)
{
    std::lock_guard lock(g_lock);
    std::erase_if(g_open, [&](const Entry& e) { return e.popup == popup; });
}

bool IsOpen(HWND popup)
{
    std::lock_guard lock(g_lock);
    return std::any_of(g_open.begin(), g_open.end(), [&](const Entry& e) { return e.popup == popup; });
}

void OwnerDestroyed(HWND owner)
{
    std::vector<HWND> orphaned;
    {
        std::lock_guard lock(g_lock);
        for (const Entry& e : g_open)
            if (e.owner == owner)
                orphaned.push_back(e.popup);
    }
    // Closed now rather than posted: once its owner has gone there may be no loop left to
    // deliver a posted close, and the pop-up would never be freed.
    for (HWND popup : orphaned)
        SendMessageW(popup, WM_CLOSE, 0, 0);
}

void BeforeMessage(HWND target, UINT message, WPARAM wParam)
{
    if (message == WM_DESTROY)
        OwnerDestroyed(target);
    std::vector<HWND> closing, asked;
    {
        std::lock_guard lock(g_lock);
        // Taken before this message updates any flag.
        const bool anyActive = std::any_of(g_open.begin(), g_open.end(), [](const Entry& e) { return e.active; });
        for (Entry& e : g_open) {
            if (e.popup == target) {
                if (message == WM_NCACTIVATE)
                    e.active = wParam != 0;
                else if (message == WM_POPUP_OWNER_INACTIVE && !anyActive)
                    closing.push_back(e.popup);
                continue;
            }
            if (IsPress(message))
                closing.push_back(e.popup);
            else if (message == WM_NCACTIVATE && wParam == 0 && e.owner == target)
                asked.push_back(e.popup); // decided once the activation has settled
        }
    }
    for (HWND popup : closing)
        PostMessageW(popup, WM_CLOSE, 0, 0);
    for (HWND popup : asked)
        PostMessageW(popup, WM_POPUP_OWNER_INACTIVE, 0, 0);
}

} // namespace Lumo::PopupTracker
