#pragma once
#include "lumo/Lifetime.h"

namespace Lumo {

class MControl;

// A pointer to a control that reads as null once the control is removed or destroyed.
// Routing state that outlives a call into a handler (the hot child, the hover and focus
// controls) is kept in these, so a handler that removes a control leaves nothing dangling.
class ControlRef {
public:
    ControlRef() = default;
    ControlRef(MControl* control) { Set(control); }
    ControlRef& operator=(MControl* control)
    {
        Set(control);
        return *this;
    }

    MControl* Get() const { return m_watch ? m_control : nullptr; }
    operator MControl*() const { return Get(); }
    MControl* operator->() const { return Get(); }
    // Whether this refers to control, also after its life ended (for clean-up at destruction).
    bool Refers(const MControl* control) const { return control && m_control == control; }

private:
    void Set(MControl* control);

    MControl* m_control = nullptr;
    LifeWatch m_watch;
};

} // namespace Lumo
