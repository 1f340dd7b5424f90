#pragma once
#include "lumo/ControlFactory.h"
#include "lumo/MControl.h"

#include <memory>

namespace Lumo {

// A class-name row for a device control made as T(parent, id, rect, visible): it takes no
// title and is always enabled (it has no enabled argument, or the factory forces it).
template <class T>
ControlClass AlwaysEnabledRow(const wchar_t* name, bool inWindow, bool inPanel, EnabledArg enabled)
{
    return {name,
            [](MObject* p, UINT id, Rect r, const wchar_t*, int v, int) -> std::unique_ptr<MControl> {
                return std::make_unique<T>(p, id, r, v);
            },
            inWindow, inPanel, false, enabled};
}

} // namespace Lumo
