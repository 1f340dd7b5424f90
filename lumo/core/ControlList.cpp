/*
 * Owns a list of controls and lets them be removed while the list is being walked. A Walk object
 * counts active walks on a shared State. During a walk, removal only nulls the slot, ends the
 * control's life and parks it in a removed list. The last Walk to finish compacts the list and
 * destroys what was parked. All changes take one recursive mutex shared by the control tree, so a
 * thread that holds it can re-enter.
 */
#include "lumo/ControlList.h"

#include "lumo/MControl.h"

#include <algorithm>

namespace Lumo {

std::recursive_mutex& ControlTreeLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Holding State by shared_ptr keeps it alive for the whole walk, even if the ControlList is
// destroyed first.
ControlList::Walk::Walk(const std::shared_ptr<State>& s) : state(s) { ++state->walking; }

ControlList::Walk::~Walk()
{
    if (--state->walking == 0)
        Compact(*state);
}

ControlList::ControlList() : m_state(std::make_shared<State>()) {}

ControlList::~ControlList() { DestroyAll(); }

void ControlList::Compact(State& state)
{
    // Drops the null slots left by Release.
    std::erase_if(state.items, [](const auto& p) { return !p; });
    // Destroying a control may remove further controls from this list; keep going until
    // nothing is left over.
    while (!state.removed.empty()) {
        // The list is moved out before the destructors run, so a destructor can add new entries to
        // state.removed, and the loop picks them up.
        auto doomed = std::move(state.removed);
        state.removed.clear();
        doomed.clear();
    }
}

MControl* ControlList::Add(std::unique_ptr<MControl> control)
{
    if (!control)
        return nullptr;
    std::lock_guard lock(ControlTreeLock());
    m_state->items.push_back(std::move(control));
    return m_state->items.back().get();
}

std::unique_ptr<MControl> ControlList::Release(MControl* control)
{
    std::lock_guard lock(ControlTreeLock());
    for (auto& item : m_state->items) {
        if (item && item.get() == control) {
            auto owned = std::move(item);
            // During a walk the null slot stays in place, and it is swept when the last walk ends.
            if (m_state->walking == 0)
                Compact(*m_state);
            return owned;
        }
    }
    return nullptr;
}

bool ControlList::Remove(MControl* control)
{
    std::lock_guard lock(ControlTreeLock());
    auto owned = Release(control);
    if (!owned)
        return false;
    // During a walk the control is not destroyed yet: its life is ended and it waits in removed
    // until the last walk finishes.
    if (m_state->walking > 0) {
        owned->m_life.End();
        m_state->removed.push_back(std::move(owned));
    }
    return true; // destroyed here when no walk is going on
}

void ControlList::Clear()
{
    std::lock_guard lock(ControlTreeLock());
    if (m_state->walking > 0) {
        for (auto& item : m_state->items) {
            if (item) {
                item->m_life.End();
                m_state->removed.push_back(std::move(item));
            }
        }
        return;
    }
    // Children may look at this list while they are destroyed; unlist them first.
    auto doomed = std::move(m_state->items);
    m_state->items.clear();
    doomed.clear();
    Compact(*m_state);
}

void ControlList::DestroyAll()
{
    std::lock_guard lock(ControlTreeLock());
    // Unlisted first: a control being destroyed may still look at the list.
    auto doomed = std::move(m_state->items);
    m_state->items.clear();
    doomed.clear();
    while (!m_state->removed.empty()) {
        auto late = std::move(m_state->removed);
        m_state->removed.clear();
        late.clear();
    }
}

// Returns a copy of the live pointers, which later list changes don't update.
std::vector<MControl*> ControlList::Items() const
{
    std::lock_guard lock(ControlTreeLock());
    std::vector<MControl*> out;
    for (const auto& item : m_state->items) {
        if (item)
            out.push_back(item.get());
    }
    return out;
}

std::size_t ControlList::Count() const { return Items().size(); }

bool ControlList::Contains(const MControl* control) const { return IndexOf(control) >= 0; }

int ControlList::IndexOf(const MControl* control) const
{
    const auto items = Items();
    auto it = std::find(items.begin(), items.end(), control);
    // Indices count only live entries and skip null slots.
    return it == items.end() ? -1 : int(it - items.begin());
}

} // namespace Lumo
