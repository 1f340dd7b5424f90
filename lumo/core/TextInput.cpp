/*
 * Keeps the latest Composition for each window in a map keyed by the window handle's value,
 * guarded by one mutex so any thread can set, read or drop it.
 */
#include "lumo/TextInput.h"

#include <map>
#include <mutex>

namespace Lumo::TextInput {
namespace {
std::mutex g_lock;
std::map<std::uint32_t, Composition> g_compositions;
} // namespace

void SetComposition(HWND window, Composition composition)
{
    std::lock_guard lock(g_lock);
    // Empty text removes the entry, so GetComposition then returns a default Composition.
    if (composition.text.empty())
        g_compositions.erase(window.value);
    else
        g_compositions[window.value] = std::move(composition);
}

Composition GetComposition(HWND window)
{
    std::lock_guard lock(g_lock);
    auto it = g_compositions.find(window.value);
    return it == g_compositions.end() ? Composition{} : it->second;
}

void Forget(HWND window)
{
    std::lock_guard lock(g_lock);
    g_compositions.erase(window.value);
}

} // namespace Lumo::TextInput
