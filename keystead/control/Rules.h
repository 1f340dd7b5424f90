#pragma once
#include "control/Commands.h"
#include "store/Records.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keystead::device {
class WorkerQueues;
}

// What the remote commands check before they store anything, as the pages check it.
namespace keystead::control {

inline constexpr int kMaxProfiles = 200;
// As many characters as the profile list's in-place editor takes.
extern const size_t kMaxNameLength;

// A profile name for a new or renamed profile: not empty, at most kMaxNameLength characters, no control
// characters, no blocked word, and no other profile of that name (`others`: the names of the
// other profiles as stored and as shown).
Outcome CheckProfileName(const std::wstring& name, const std::vector<std::wstring>& others);

// The id a reference names among (id, name) entries: a decimal id, else the exact name, else
// the one name that matches with case ignored. None when nothing or more than one matches.
std::optional<int> FindByReference(const std::wstring& reference, const std::vector<std::pair<int, std::wstring>>& entries);

// "Spectrum cycle" -> "spectrum-cycle".
std::string ModeKey(const std::wstring& englishName);

// What a stored mode takes, from its config_func and the model's maxima.
LightingModeEntry DescribeMode(const store::LightData& row, int brightnessMax, int speedMax);
// Checks every setting against the mode first; only when all hold are they written to `row`.
// Family B stores left and right as 1 and 2, family A as 0 and 1.
Outcome ApplyLightingSettings(const LightingSettings& settings, const LightingModeEntry& mode, bool familyB,
                              store::LightData& row);
// The stored settings of a mode, as far as it takes them.
LightingSettings SettingsOf(const store::LightData& row, const LightingModeEntry& mode, bool familyB);

// 0xRRGGBB and the stored COLORREF (red in the low byte) into each other.
std::uint32_t ToColorref(std::uint32_t rgb);
std::uint32_t FromColorref(std::uint32_t colorref);

// Queues an upload task unless one waits already (not the first, which may be running): calls
// that come faster than the keyboard takes them coalesce, and the waiting upload reads the store
// when it runs, so the keyboard ends with the last change.
void QueueUploadOnce(device::WorkerQueues& queues, int task);

} // namespace keystead::control
