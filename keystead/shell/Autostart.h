#pragma once
#include <string>

namespace keystead::shell {

// Start with the desktop session, through the autostart entry named with the device name.
// SetAutostart(true) points the entry at AutostartCommand(the running program); failures are
// ignored.
void SetAutostart(bool on);
// True when the entry is present.
bool IsAutostartOn();

// What the autostart entry starts for the program at programPath: an installed program folder
// (<prefix>/lib/keystead/) is started through its launcher <prefix>/bin/keystead, which stays
// valid across upgrades; a program folder without such a launcher (a build tree) directly.
std::wstring AutostartCommand(const std::wstring& programPath);

} // namespace keystead::shell
