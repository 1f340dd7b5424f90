#pragma once
#include "lumo/ControlFactory.h"
#include "lumo/MControl.h"

#include <memory>

// Rows of the class-name table for the usual constructor shapes of the standard controls.
namespace Lumo::Reg {

// T(parent, id, rect, title, visible, enabled)
template <class T>
ControlClass Titled(const wchar_t* name, EnabledArg enabled = EnabledArg::Used, bool inWindow = true,
                    bool inPanel = true)
{
    return {name,
            [](MObject* p, UINT id, Rect r, const wchar_t* t, int v, int e) -> std::unique_ptr<MControl> {
                return std::make_unique<T>(p, id, r, t, v, e);
            },
            inWindow, inPanel, true, enabled};
}

// T(parent, id, rect, visible, enabled)
template <class T>
ControlClass Untitled(const wchar_t* name, EnabledArg enabled = EnabledArg::Used, bool inWindow = true,
                      bool inPanel = true)
{
    return {name,
            [](MObject* p, UINT id, Rect r, const wchar_t*, int v, int e) -> std::unique_ptr<MControl> {
                return std::make_unique<T>(p, id, r, v, e);
            },
            inWindow, inPanel, false, enabled};
}

// T(parent, id, rect, visible): the class takes no enabled argument.
template <class T>
ControlClass VisibleOnly(const wchar_t* name, bool inWindow = true, bool inPanel = true)
{
    return {name,
            [](MObject* p, UINT id, Rect r, const wchar_t*, int v, int) -> std::unique_ptr<MControl> {
                return std::make_unique<T>(p, id, r, v);
            },
            inWindow, inPanel, false, EnabledArg::NotTaken};
}

} // namespace Lumo::Reg
