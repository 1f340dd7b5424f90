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
    g_open.push_back({popup, owner});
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

void BeforeMessage(HWND target, UINT message, WPARAM wParam)
{
    const bool press = IsPress(message);
    const bool ownerGone = (message == WM_NCACTIVATE && wParam == 0) || message == WM_DESTROY;
    if (!press && !ownerGone)
        return;
    std::vector<HWND> closing;
    {
        std::lock_guard lock(g_lock);
        for (const Entry& e : g_open) {
            if (e.popup == target)
                continue;
            if (press || e.owner == target)
                closing.push_back(e.popup);
        }
    }
    for (HWND popup : closing)
        PostMessageW(popup, WM_CLOSE, 0, 0);
}

} // namespace Lumo::PopupTracker
