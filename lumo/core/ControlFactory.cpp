/*
 * Holds a process-wide, mutex-guarded table of control classes keyed by name, and builds controls
 * from it. Register rejects rows with no name, rows with no create function and duplicate names.
 * Find does a linear, case-sensitive search. Create looks up the class, refuses it where the site
 * doesn't allow it, drops the title or forces enabled as the row says, and then calls the row's
 * constructor.
 */
#include "lumo/ControlFactory.h"

#include "lumo/MControl.h"

#include <cwchar>
#include <mutex>
#include <deque>

namespace Lumo {
namespace {

struct Table {
    std::mutex lock;
    std::deque<ControlClass> rows; // in registration order; rows never move
};

Table& T()
{
    static Table table;
    return table;
}

} // namespace

bool ControlFactory::Register(ControlClass row)
{
    if (!row.name || !*row.name || !row.create)
        return false;
    std::lock_guard lock(T().lock);
    for (const auto& r : T().rows) {
        if (std::wcscmp(r.name, row.name) == 0)
            return false;
    }
    T().rows.push_back(std::move(row));
    return true;
}

const ControlClass* ControlFactory::Find(const wchar_t* name)
{
    if (!name || !*name)
        return nullptr;
    std::lock_guard lock(T().lock);
    for (const auto& r : T().rows) {
        if (std::wcscmp(r.name, name) == 0)
            return &r;
    }
    return nullptr;
}

std::vector<std::wstring> ControlFactory::Names()
{
    std::lock_guard lock(T().lock);
    std::vector<std::wstring> names;
    for (const auto& r : T().rows)
        names.emplace_back(r.name);
    return names;
}

std::unique_ptr<MControl> ControlFactory::Create(Site site, MObject* parent, const wchar_t* className, UINT id,
                                                 Rect rect, const wchar_t* title, int visible, int enabled)
{
    const ControlClass* row = Find(className);
    if (!row)
        return nullptr;
    if ((site == Site::Window && !row->inWindow) || (site == Site::Panel && !row->inPanel))
        return nullptr;
    if (!row->takesTitle)
        title = nullptr;
    if (row->enabled == EnabledArg::Forced)
        enabled = 1;
    auto control = row->create(parent, id, rect, title, visible, enabled);
    // Each control that is created gets SetRresponse(1) before it is returned.
    if (control)
        control->SetRresponse(1);
    return control;
}

} // namespace Lumo
