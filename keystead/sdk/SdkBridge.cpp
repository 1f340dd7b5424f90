/*
 * Serves the keyboard to lighting SDK clients. Asynchronous Commands gather the device status,
 * modes, lighting state and keys into cached facts. On request, these are turned into a Controller
 * with the device modes plus a direct mode, one matrix zone and one LED per key. Client colour
 * writes land in a per-key colour cache and are shown through DirectColours, which switches the
 * bridge into direct mode. Direct mode ends when a built-in mode is chosen, when another party
 * switches to a non-per-key mode, or when all clients leave. All cached state is guarded by
 * m_lock, which is released before DirectColours or the list-changed callback is called.
 */
#include "sdk/SdkBridge.h"

#include <algorithm>
#include <cctype>

#include "platform/text/TextCodec.h"

namespace keystead::sdk {

namespace {

// The protocol's colours are COLORREF-ordered (red low); the entry points take 0xRRGGBB.
std::uint32_t ToRgb(Colour c)
{
    // Swaps the low and high bytes. For example, COLORREF 0x000080FF (red FF, green 80) becomes
    // 0xFF8000. FromRgb is the same swap, so applying one after the other gives back the input.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

Colour FromRgb(std::uint32_t rgb)
{
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// "breathing" -> "Breathing", "per-key" -> "Per-key": the language-independent key, readable.
std::string ModeName(const control::LightingModeEntry& m)
{
    // A mode without a key is called "Mode" plus its number, so mode 5 becomes "Mode 5".
    std::string name = m.key.empty() ? "Mode " + std::to_string(m.mode) : m.key;
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

Mode DescribeMode(const control::LightingModeEntry& m, const control::LightingState& state)
{
    Mode out;
    out.name = ModeName(m);
    out.value = m.mode;
    // Only the running mode reports live settings. The others show defaults: full brightness,
    // speed 1, right, and red.
    const bool current = state.modeKey == m.key;
    const control::LightingSettings& now = state.settings;
    if (m.brightnessMax > 0) {
        out.flags |= ModeFlag::HasBrightness;
        out.brightnessMin = 1;
        out.brightnessMax = std::uint32_t(m.brightnessMax);
        out.brightness = std::uint32_t(current && now.brightness ? *now.brightness : m.brightnessMax);
    }
    if (m.speedMax > 0) {
        out.flags |= ModeFlag::HasSpeed;
        out.speedMin = 1;
        out.speedMax = std::uint32_t(m.speedMax);
        out.speed = std::uint32_t(current && now.speed ? *now.speed : 1);
    }
    if (m.directions) {
        out.flags |= ModeFlag::HasDirectionLR;
        out.direction = current && now.direction == std::optional<std::string>("left") ? Direction::Left : Direction::Right;
    }
    if (m.colour) {
        out.flags |= ModeFlag::HasModeSpecificColor;
        out.colorsMin = out.colorsMax = 1;
        out.colorMode = ColorMode::ModeSpecific;
        out.colours = {FromRgb(current && now.colour ? *now.colour : 0xFF0000)};
    }
    if (m.fullColour) {
        out.flags |= ModeFlag::HasRandomColor;
        // Random becomes the colour mode when the mode has no fixed colour, or when it is running
        // with full colour on. A mode with both stays ModeSpecific otherwise.
        if (!m.colour || (current && now.fullColour.value_or(false)))
            out.colorMode = ColorMode::Random;
    }
    // Checked last, so per-key overrides any colour mode chosen above.
    if (m.perKey) {
        out.flags |= ModeFlag::HasPerLedColor;
        out.colorMode = ColorMode::PerLed;
    }
    return out;
}

} // namespace

Controller DescribeKeyboard(const KeyboardFacts& facts, const std::vector<Colour>& colours, bool direct)
{
    Controller c;
    c.name = platform::ToUtf8(facts.status.model);
    c.vendor = "Keystead";
    c.description = "Keyboard driven by Keystead";
    c.version = platform::ToUtf8(facts.status.firmware);
    c.location = "Keystead device type " + std::to_string(facts.status.deviceType);
    int active = -1;
    for (const control::LightingModeEntry& m : facts.modes) {
        if (m.key == facts.state.modeKey)
            active = int(c.modes.size());
        c.modes.push_back(DescribeMode(m, facts.state));
    }
    Mode directMode;
    directMode.name = kDirectModeName;
    directMode.value = -1;
    directMode.flags = ModeFlag::HasPerLedColor;
    directMode.colorMode = ColorMode::PerLed;
    c.modes.push_back(directMode);
    // The direct mode sits after the device modes, at index facts.modes.size(). It is active when
    // direct mode is on or when no entry matched the device's mode key.
    c.activeMode = direct || active < 0 ? std::int32_t(c.modes.size() - 1) : active;

    Zone zone;
    zone.name = "Keyboard";
    zone.ledsCount = std::uint32_t(facts.keys.size());
    // The matrix spans the largest row and column plus one. For example, keys reaching row 5 and
    // column 20 give 6 x 21 cells, and cells with no key stay kNoLed.
    int rows = 0;
    int cols = 0;
    for (const control::KeyEntry& k : facts.keys) {
        rows = std::max(rows, k.row + 1);
        cols = std::max(cols, k.col + 1);
    }
    zone.matrixHeight = std::uint32_t(rows);
    zone.matrixWidth = std::uint32_t(cols);
    zone.matrix.assign(std::size_t(rows) * std::size_t(cols), kNoLed);
    for (std::size_t i = 0; i < facts.keys.size(); ++i) {
        const control::KeyEntry& k = facts.keys[i];
        const std::string name = platform::ToUtf8(k.name);
        c.leds.push_back({"Key: " + name, std::uint32_t(k.index)});
        // A key with a negative row or column still gets an LED but no cell. A cell holds i, the
        // key's position in facts.keys, which is also its LED index.
        if (k.row >= 0 && k.col >= 0)
            zone.matrix[std::size_t(k.row) * std::size_t(cols) + std::size_t(k.col)] = std::uint32_t(i);
    }
    c.zones = {zone};
    c.colours = colours;
    // Padded with 0 or cut to one colour per key, so colours match leds.
    c.colours.resize(facts.keys.size(), 0);
    return c;
}

control::LightingSettings SettingsOf(const Mode& mode, const control::LightingModeEntry& entry)
{
    // Only the fields the entry supports are set, with brightness and speed clamped to 1..max. For
    // example, brightness 0 against a max of 4 becomes 1.
    control::LightingSettings s;
    if (entry.brightnessMax > 0)
        s.brightness = int(std::clamp<std::uint32_t>(mode.brightness, 1, std::uint32_t(entry.brightnessMax)));
    if (entry.speedMax > 0)
        s.speed = int(std::clamp<std::uint32_t>(mode.speed, 1, std::uint32_t(entry.speedMax)));
    if (entry.directions)
        s.direction = mode.direction == Direction::Left ? "left" : "right";
    if (entry.fullColour)
        s.fullColour = mode.colorMode == ColorMode::Random;
    // A fixed colour is sent only when the client did not pick random, converted back to 0xRRGGBB.
    if (entry.colour && mode.colorMode != ColorMode::Random && !mode.colours.empty())
        s.colour = ToRgb(mode.colours.front());
    return s;
}

SdkBridge::SdkBridge(control::Commands& commands, DirectColours& direct) : m_commands(commands), m_direct(direct) {}

void SdkBridge::Refresh()
{
    // Three questions, each asked once the previous one is answered; the description changes
    // only when all three are in.
    m_commands.ListLightingModes([this](const control::Outcome&, std::vector<control::LightingModeEntry> modes) {
        m_commands.GetLighting([this, modes](const control::Outcome&, control::LightingState state) {
            m_commands.ListKeys([this, modes, state](const control::Outcome&, std::vector<control::KeyEntry> keys) {
                bool changed = false;
                {
                    std::lock_guard lock(m_lock);
                    const control::Status status = m_commands.CurrentStatus();
                    // Listeners hear of a change only for the first facts, a new connection state,
                    // a new device type or a new key count. Mode or lighting changes alone update
                    // the facts silently.
                    changed = !m_known || status.connected != m_facts.status.connected ||
                              status.deviceType != m_facts.status.deviceType || keys.size() != m_facts.keys.size();
                    m_facts = {status, modes, state, std::move(keys)};
                    m_known = true;
                    // The colour cache is reset to black only when the key count changes, so
                    // client colours survive a refresh of the same keyboard.
                    if (m_colours.size() != m_facts.keys.size())
                        m_colours.assign(m_facts.keys.size(), 0);
                }
                // Called after the lock is released, so the callback can call Describe or
                // LedCount.
                if (changed && m_listChanged)
                    m_listChanged();
            });
        });
    });
    // Profile names are requested independently of the chain above.
    RefreshProfiles();
}

void SdkBridge::RefreshProfiles()
{
    m_commands.ListProfiles([this](const control::Outcome&, std::vector<control::ProfileEntry> profiles) {
        std::vector<std::string> names;
        for (const control::ProfileEntry& p : profiles)
            names.push_back(platform::ToUtf8(p.name));
        std::lock_guard lock(m_lock);
        m_profiles = std::move(names);
    });
}

std::optional<Controller> SdkBridge::Describe()
{
    std::lock_guard lock(m_lock);
    // Clients see no controller while the facts are unknown, the keyboard is disconnected or no
    // keys are listed.
    if (!m_known || !m_facts.status.connected || m_facts.keys.empty())
        return std::nullopt;
    return DescribeKeyboard(m_facts, m_colours, m_directMode);
}

std::size_t SdkBridge::LedCount()
{
    std::lock_guard lock(m_lock);
    return m_known && m_facts.status.connected ? m_facts.keys.size() : 0;
}

void SdkBridge::ShowDirect()
{
    std::vector<DirectKey> keys;
    {
        std::lock_guard lock(m_lock);
        m_directMode = true;
        // A snapshot is copied under the lock and shown after it is released; the loop stops at
        // the shorter of keys and colours.
        for (std::size_t i = 0; i < m_facts.keys.size() && i < m_colours.size(); ++i)
            keys.push_back({m_facts.keys[i].index, m_facts.keys[i].usage, m_colours[i]});
    }
    m_direct.Show(std::move(keys));
}

void SdkBridge::SetLeds(std::size_t first, const std::vector<Colour>& colours)
{
    {
        std::lock_guard lock(m_lock);
        // Writes past the cache are dropped. For example, first 100 with 10 colours on a 104-key
        // cache stores only 4.
        for (std::size_t i = 0; i < colours.size() && first + i < m_colours.size(); ++i)
            m_colours[first + i] = colours[i];
    }
    // Setting LEDs one by one is the direct mode, whether or not the client asked for it first.
    ShowDirect();
}

void SdkBridge::SetCustomMode()
{
    ShowDirect();
}

void SdkBridge::SetMode(std::size_t index, const Mode& settings)
{
    control::LightingModeEntry entry;
    {
        std::lock_guard lock(m_lock);
        // Index modes.size() is the direct mode that DescribeKeyboard appends; a matching name
        // selects it under any index.
        if (index == m_facts.modes.size() || settings.name == kDirectModeName) {
            entry.key.clear();
        } else if (index < m_facts.modes.size()) {
            entry = m_facts.modes[index];
        } else {
            return;  // no such mode: nothing to do
        }
    }
    if (entry.key.empty()) {
        ShowDirect();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        // Direct mode is marked off before its colours stop and the built-in mode is requested.
        m_directMode = false;
    }
    m_direct.Stop();
    m_commands.SetLighting(platform::FromUtf8(entry.key), SettingsOf(settings, entry), [](const control::Outcome&) {});
}

std::vector<std::string> SdkBridge::ProfileNames()
{
    std::lock_guard lock(m_lock);
    return m_profiles;
}

void SdkBridge::LoadProfile(const std::string& name)
{
    // The result of the activation is ignored here.
    m_commands.ActivateProfile(platform::FromUtf8(name), [](const control::Outcome&, int) {});
}

void SdkBridge::ProfileChanged(int, const std::wstring&)
{
    RefreshProfiles();
}

void SdkBridge::ConnectionChanged(bool, int)
{
    Refresh();
}

void SdkBridge::LightingChanged(const std::string& modeKey)
{
    // Someone chose a built-in mode (the page, the bus): the keys are no longer the client's.
    // The per-key mode is what the direct colours themselves are stored as on some keyboards.
    bool stop = false;
    {
        std::lock_guard lock(m_lock);
        const auto mode = std::find_if(m_facts.modes.begin(), m_facts.modes.end(),
                                       [&](const control::LightingModeEntry& m) { return m.key == modeKey; });
        // Direct mode ends unless the new key names a per-key mode among the facts; an unknown key
        // also ends it.
        stop = m_directMode && (mode == m_facts.modes.end() || !mode->perKey);
        if (stop)
            m_directMode = false;
    }
    if (stop)
        m_direct.Stop();
    Refresh();
}

void SdkBridge::ClientsGone()
{
    bool stop = false;
    {
        std::lock_guard lock(m_lock);
        // Read and cleared together under the lock, so Stop runs at most once for the direct mode
        // in place.
        stop = m_directMode;
        m_directMode = false;
    }
    if (stop)
        m_direct.Stop();
}

} // namespace keystead::sdk
