#pragma once
#include <memory>
#include <mutex>
#include <vector>

namespace Lumo {

class MControl;

// The lock every child list of every control tree shares. The animation tick walks the
// trees from its own thread while the window thread draws and routes input; one recursive
// lock for all lists keeps the two from ever waiting on each other in opposite order.
std::recursive_mutex& ControlTreeLock();

// An owning list of controls that stays valid while it is walked: a control removed
// during a walk (a notification handler closing a page, say) is unlisted at once, its
// life ends (MControl::Watch), and it is destroyed when the outermost walk is over. The
// list itself may die during a walk (a handler deleting the window): its controls go at
// once, and the walk finds nothing more.
class ControlList {
public:
    ControlList();
    ~ControlList();
    ControlList(const ControlList&) = delete;
    ControlList& operator=(const ControlList&) = delete;

    MControl* Add(std::unique_ptr<MControl> control);
    // Destroys the control (later, during a walk); false when it is not in the list.
    bool Remove(MControl* control);
    // Detaches and returns the control without destroying it.
    std::unique_ptr<MControl> Release(MControl* control);
    void Clear();
    // Destroys every control now, also those a walk still waits to destroy (the owner is
    // going away and nothing may outlive it).
    void DestroyAll();

    // Calls fn(control) for each listed control in order until fn returns true;
    // returns whether it did. fn must not use a control after calling into it without
    // checking the control's Watch().
    template <typename Fn>
    bool ForEach(Fn&& fn) const
    {
        std::lock_guard lock(ControlTreeLock());
        Walk walk(m_state);
        const std::size_t count = walk.state->items.size();
        for (std::size_t i = 0; i < count && i < walk.state->items.size(); ++i) {
            MControl* c = walk.state->items[i].get();
            if (c && fn(c))
                return true;
        }
        return false;
    }
    // The same from the last control to the first.
    template <typename Fn>
    bool ForEachReverse(Fn&& fn) const
    {
        std::lock_guard lock(ControlTreeLock());
        Walk walk(m_state);
        for (std::size_t i = walk.state->items.size(); i-- > 0;) {
            MControl* c = i < walk.state->items.size() ? walk.state->items[i].get() : nullptr;
            if (c && fn(c))
                return true;
        }
        return false;
    }

    // Snapshot of the listed controls (for callers that only look).
    std::vector<MControl*> Items() const;
    std::size_t Count() const;
    bool Contains(const MControl* control) const;
    int IndexOf(const MControl* control) const;

private:
    // Shared with running walks, so a walk ends safely when the list died under it.
    struct State {
        std::vector<std::unique_ptr<MControl>> items;
        std::vector<std::unique_ptr<MControl>> removed;
        int walking = 0;
    };
    struct Walk {
        explicit Walk(const std::shared_ptr<State>& s);
        ~Walk();
        std::shared_ptr<State> state;
    };
    static void Compact(State& state);

    std::shared_ptr<State> m_state;
};

} // namespace Lumo
