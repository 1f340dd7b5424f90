/*
 * Turns a control id and an item into the rectangle where the item is shown now. ItemRect finds
 * the item according to the control's concrete type. LocateLine maps that rectangle from the
 * control's dialog, through screen coordinates, into the main window's client coordinates and
 * formats it as one text line.
 */
#include "shell/ControlLocator.h"

#include "lumo/CDeviceCtrl.h"
#include "lumo/DListBox.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MDialog.h"
#include "lumo/MTabCtrl.h"
#include "lumo/RowList.h"

#include <optional>

namespace keystead::shell {

namespace {

using Lumo::Rect;

// Item rectangles relative to their control, moved into the dialog's coordinates.
Rect InControl(Rect r, const Lumo::MControl& control)
{
    // For example, an item at (5,5) in a control whose rectangle starts at (100,40) becomes
    // (105,45).
    r.OffsetRect(control.GetRect().left, control.GetRect().top);
    return r;
}

// The casts are tried in this order and the first match decides. Only the function picker and the
// device list pass their item rectangles through InControl. A control of none of these types gives
// its whole rectangle and ignores item.
std::optional<Rect> ItemRect(Lumo::MControl& control, long long item)
{
    if (auto* picture = dynamic_cast<Lumo::KeyboardCtrl*>(&control)) {
        for (const auto& key : picture->GetKeyItems())
            if (key && static_cast<long long>(key->keyValue) == item)
                return picture->KeyWindowRect(*key);
        return std::nullopt;
    }
    if (auto* picker = dynamic_cast<Lumo::KeyFuncControl*>(&control)) {
        std::wstring text;
        int code = 0;
        Rect r;
        // GetItem returning false ends the loop past the last item; the first item with the code
        // wins.
        for (int i = 0; picker->GetItem(i, text, code, r); ++i)
            if (code == item)
                return InControl(r, control);
        return std::nullopt;
    }
    if (auto* list = dynamic_cast<Lumo::DListBox*>(&control)) {
        const int row = list->FindItemData(long(item));
        return row >= 0 ? std::optional(list->RowRect(row)) : std::nullopt;
    }
    if (auto* rows = dynamic_cast<Lumo::CRowList*>(&control))
        return item >= 0 && item < rows->GetItemCount() ? std::optional(rows->RowRect(int(item))) : std::nullopt;
    if (auto* devices = dynamic_cast<Lumo::CDeviceCtrl*>(&control)) {
        for (const Lumo::DeviceListItem& device : devices->GetItems())
            if (device.deviceType == item && device.state != 0 && !device.rect.IsRectEmpty())
                return InControl(device.rect, control);
        return std::nullopt;
    }
    if (auto* tabs = dynamic_cast<Lumo::MTabCtrl*>(&control)) {
        const Lumo::TabItemInfo* info = tabs->GetItemInfo(int(item));
        return info && info->visible && !info->rect.IsRectEmpty() ? std::optional(info->rect) : std::nullopt;
    }
    return control.GetRect();
}

} // namespace

std::string LocateLine(Lumo::MDialog& window, Lumo::MDialog& owner, Lumo::MControl* control, Lumo::UINT id,
    long long item)
{
    std::string line = "at " + std::to_string(id) + " " + std::to_string(item);
    // A null or hidden control gives "none" without any item being looked up.
    const std::optional<Rect> found = control && control->IsVisible() ? ItemRect(*control, item) : std::nullopt;
    if (!found)
        return line + " none";
    // A prompt's controls are given where they stand over the main window.
    const Rect r = window.ScreenToClient(owner.ClientToScreen(*found));
    return line + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

} // namespace keystead::shell
