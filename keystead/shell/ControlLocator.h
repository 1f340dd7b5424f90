#pragma once
#include "lumo/Types.h"

#include <string>

namespace Lumo {
class MControl;
class MDialog;
} // namespace Lumo

// Where the main window shows a control, or an item inside it, at the moment: the answer to the
// locate request that other programs post through the instance channel, written to the UI log,
// so that scripts and tests click what they mean instead of positions that a layout change moves.
namespace keystead::shell {

// "at <id> <item> <left> <top> <right> <bottom>" in the window's coordinates, or
// "at <id> <item> none" when the control is missing or hidden or does not show the item. The item
// is a key code on a keyboard picture and on the function picker, item data on the profile and
// effect lists, a row on the other lists, a device type on the device list and an index on the
// tab strip; other controls ignore it. `owner` is the dialog of the control, `window` the main window.
std::string LocateLine(Lumo::MDialog& window, Lumo::MDialog& owner, Lumo::MControl* control, Lumo::UINT id,
    long long item);

} // namespace keystead::shell
