/*
 * Checks and converts what remote commands ask for before anything reaches the store. Profile
 * names are tested for emptiness, length, control characters, blocked words and duplicates.
 * References resolve to an id by decimal id, then exact name, then a unique case-insensitive name.
 * Lighting settings are checked against the limits DescribeMode derives from a row's config_func,
 * and are written to a copy of the row that replaces it only when every check passes; SettingsOf
 * reads the same fields back. QueueUploadOnce adds a task only when none of that number waits
 * behind the head of the queue.
 */
#include "control/Rules.h"

#include "base/ProfileNames.h"
#include "device/WorkerQueues.h"
#include "lighting/LightModeEditor.h"
#include "lumo/DListBox.h"

#include <algorithm>
#include <cwctype>

namespace Func = keystead::lighting::Func;

namespace keystead::control {

// Counted in wchar_t units, as CheckProfileName compares it with name.size().
const size_t kMaxNameLength = Lumo::DListBox::kRenameLimit;

namespace {

// Every refusal in this file uses InvalidArgument; only the message differs.
Outcome Bad(std::wstring why) { return Outcome::Refused(Failure::InvalidArgument, std::move(why)); }

// Folds case one wchar_t at a time with towlower, which follows the current C locale; used by
// FindByReference's case-insensitive pass.
std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

} // namespace

Outcome CheckProfileName(const std::wstring& name, const std::vector<std::wstring>& others)
{
    // all_of is true on an empty range, so this refuses both an empty name and one made only of
    // whitespace.
    if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswspace(wint_t(c)); }))
        return Bad(L"a profile name must not be empty");
    if (name.size() > kMaxNameLength)
        return Bad(L"a profile name has at most " + std::to_wstring(kMaxNameLength) + L" characters");
    // Refuses C0 controls below 0x20 and DEL.
    if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; }))
        return Bad(L"a profile name must not hold control characters");
    if (base::IsBlockedName(name))
        return Bad(L"the name \"" + name + L"\" contains a blocked word");
    // Exact, case-sensitive comparison: "Work" is refused when "Work" exists, but not when only
    // "work" does.
    if (std::find(others.begin(), others.end(), name) != others.end())
        return Bad(L"a profile named \"" + name + L"\" exists already");
    return Outcome::Done();
}

std::optional<int> FindByReference(const std::wstring& reference, const std::vector<std::pair<int, std::wstring>>& entries)
{
    // An empty reference matches nothing, not even an entry with an empty name.
    if (reference.empty())
        return std::nullopt;
    // At most nine digits keeps stoi inside int range (999999999 fits). A sign, spaces or a tenth
    // digit skip the id pass, and a number that is no entry's id falls through, so a profile named
    // "12" is still found by name.
    if (reference.size() <= 9 && std::all_of(reference.begin(), reference.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        const int id = std::stoi(reference);
        for (const auto& [entryId, name] : entries)
            if (entryId == id)
                return id;
    }
    for (const auto& [id, name] : entries)
        if (name == reference)
            return id;
    // A second case-insensitive match makes the lookup fail rather than pick one. For example,
    // entries "Game" and "GAME" with reference "game" give none, while reference "Game" was
    // already resolved by the exact pass.
    const std::wstring wanted = Lower(reference);
    std::optional<int> found;
    for (const auto& [id, name] : entries)
        if (Lower(name) == wanted) {
            if (found)
                return std::nullopt; // ambiguous
            found = id;
        }
    return found;
}

// ASCII letters, lower-cased, and digits are kept, and each run of anything else becomes one
// hyphen, added only after some key text. For example, "Wave (2)" gives "wave-2" once the trailing
// hyphen is trimmed.
std::string ModeKey(const std::wstring& englishName)
{
    std::string key;
    for (wchar_t c : englishName) {
        if ((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'))
            key += char(c);
        else if (c >= L'A' && c <= L'Z')
            key += char(c - L'A' + L'a');
        else if (!key.empty() && key.back() != '-')
            key += '-';
    }
    while (!key.empty() && key.back() == '-')
        key.pop_back();
    return key;
}

LightingModeEntry DescribeMode(const store::LightData& row, int brightnessMax, int speedMax)
{
    const int f = row.config_func;
    LightingModeEntry m;
    m.mode = row.mode;
    // A maximum of 0 marks a setting the mode does not take; ApplyLightingSettings refuses it and
    // SettingsOf leaves it out.
    m.brightnessMax = f & Func::Brightness ? brightnessMax : 0;
    m.speedMax = f & Func::Speed ? speedMax : 0;
    m.directions = (f & Func::DirectionLeftRight) != 0;
    // A colour panel alone makes the mode take a colour but not the full-colour switch;
    // SingleColour gives both.
    m.colour = (f & (Func::SingleColour | Func::ColourPanel)) != 0;
    // Any of the three preset flags gives the same fixed count of 8, so options 0 to 7.
    m.presets = f & (Func::Presets1 | Func::Presets2 | Func::Presets3) ? 8 : 0;
    m.fullColour = (f & Func::SingleColour) != 0;
    m.perKey = (f & Func::CustomColours) != 0;
    return m;
}

Outcome ApplyLightingSettings(const LightingSettings& s, const LightingModeEntry& mode, bool familyB, store::LightData& row)
{
    const std::wstring of = L" (mode " + std::to_wstring(mode.mode) + L")";
    // All writes go to this copy; each refusal returns before row is assigned, so a request that
    // is only partly valid changes nothing.
    store::LightData next = row;
    // Shared by brightness and speed. An absent value changes nothing, and a maximum of 0 refuses
    // any value. Otherwise 1 to max inclusive is stored, so speed 0 with speedMax 5 is refused and
    // 5 is stored.
    const auto ranged = [&](const std::optional<int>& value, int max, const wchar_t* what, int& field) {
        if (!value)
            return Outcome::Done();
        if (max <= 0)
            return Bad(std::wstring(L"this mode takes no ") + what + of);
        if (*value < 1 || *value > max)
            return Bad(std::wstring(what) + L" must be 1 to " + std::to_wstring(max) + L", not " + std::to_wstring(*value));
        field = *value;
        return Outcome::Done();
    };
    if (Outcome o = ranged(s.brightness, mode.brightnessMax, L"brightness", next.brightness); !o.Ok())
        return o;
    if (Outcome o = ranged(s.speed, mode.speedMax, L"speed", next.speed); !o.Ok())
        return o;
    if (s.direction) {
        if (!mode.directions)
            return Bad(L"this mode takes no direction" + of);
        // The strings compare exactly, so "Left" is refused.
        if (*s.direction != "left" && *s.direction != "right")
            return Bad(L"direction must be left or right");
        next.direction = (*s.direction == "left" ? 0 : 1) + (familyB ? 1 : 0);
    }
    if (s.option) {
        if (mode.presets <= 0)
            return Bad(L"this mode takes no preset colour (option)" + of);
        if (*s.option < 0 || *s.option >= mode.presets)
            return Bad(L"option must be 0 to " + std::to_wstring(mode.presets - 1) + L", not " + std::to_wstring(*s.option));
        next.colorindex = *s.option;
    }
    // Checked before the colour is applied, so a request carrying both on a mode without full
    // colour is refused whole.
    if (s.fullColour && !mode.fullColour)
        return Bad(L"this mode takes no full colour" + of);
    if (s.colour) {
        if (!mode.colour)
            return Bad(L"this mode takes no colour" + of);
        // Keeps the top byte clear, so it never reaches the stored COLORREF.
        if (*s.colour > 0xFFFFFF)
            return Bad(L"colour must be 0x000000 to 0xFFFFFF");
        next.color_value = int(ToColorref(*s.colour));
        if (mode.fullColour && !mode.perKey)
            next.colorful = 0; // a chosen colour ends colour cycling, as on the page
    }
    // Applied after the colour, so a request with a colour and fullColour true leaves cycling on:
    // the colour sets colorful to 0, then this sets it back to 1.
    if (s.fullColour)
        next.colorful = *s.fullColour ? 1 : 0;
    row = next;
    return Outcome::Done();
}

LightingSettings SettingsOf(const store::LightData& row, const LightingModeEntry& mode, bool familyB)
{
    LightingSettings s;
    if (mode.brightnessMax > 0)
        s.brightness = row.brightness;
    if (mode.speedMax > 0)
        s.speed = row.speed;
    if (mode.directions)
        s.direction = row.direction == (familyB ? 1 : 0) ? "left" : "right";
    if (mode.colour)
        s.colour = FromColorref(std::uint32_t(row.color_value));
    if (mode.presets > 0)
        s.option = row.colorindex;
    // Only a stored 1 reads as true.
    if (mode.fullColour)
        s.fullColour = row.colorful == 1;
    return s;
}

std::uint32_t ToColorref(std::uint32_t rgb)
{
    // Swaps the low and high bytes and keeps the middle: 0x112233 gives 0x332211, and bits above
    // 24 are dropped.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The swap is its own inverse; the mask clears any top byte the stored int carried, so a stored -1
// gives 0xFFFFFF.
std::uint32_t FromColorref(std::uint32_t colorref) { return ToColorref(colorref & 0xFFFFFF); }

void QueueUploadOnce(device::WorkerQueues& queues, int task)
{
    const std::deque<int> tasks = queues.Tasks();
    // The head is skipped because it may be running. With queue [5, 7], task 7 is not pushed
    // again; with [7] alone, a second 7 is queued so that a change made during the running upload
    // is still sent.
    if (tasks.size() > 1 && std::find(tasks.begin() + 1, tasks.end(), task) != tasks.end())
        return;
    queues.PushTask(task);
}

} // namespace keystead::control
