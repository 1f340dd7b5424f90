#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "control/Commands.h"
#include "sdk/SdkSession.h"

// The connected keyboard as the lighting SDK's one controller, over the program's entry points
// for other programs: what a client reads comes from a description kept up to date by the
// program's change events; what a client sets goes through the same entry points the bus
// service uses (stored and shown as if the page had set it), or, for the LEDs one by one, to
// the direct colours the worker streams.
namespace keystead::sdk {

// One LED of the direct mode: the key's place in the colour tables, its usage and its colour.
struct DirectKey {
    int index = 0;
    int usage = 0;
    std::uint32_t colour = 0;  // COLORREF
};

// Where the colours of the direct mode go (the program's side).
class DirectColours {
public:
    virtual ~DirectColours() = default;
    // Every LED's colour: the keyboard shows these now (the server's thread).
    virtual void Show(std::vector<DirectKey> keys) = 0;
    // The client left the direct mode (chose a built-in mode).
    virtual void Stop() = 0;
};

// What the description is made of, as the entry points report it.
struct KeyboardFacts {
    control::Status status;
    std::vector<control::LightingModeEntry> modes;
    control::LightingState state;
    std::vector<control::KeyEntry> keys;
};

inline constexpr const char* kDirectModeName = "Direct";

// The controller for `facts`, with the direct mode last and `colours` (one per key of
// facts.keys, COLORREF) as the LEDs' colours.
Controller DescribeKeyboard(const KeyboardFacts& facts, const std::vector<Colour>& colours, bool direct);
// A client's settings of a built-in mode as the entry points take them.
control::LightingSettings SettingsOf(const Mode& mode, const control::LightingModeEntry& entry);

class SdkBridge : public ControllerHost, public control::Events {
public:
    SdkBridge(control::Commands& commands, DirectColours& direct);

    // Asks the entry points for the keyboard's description again (any thread); the answer comes
    // later, and `changed` is called when the keyboard came or went.
    void Refresh();
    void SetListChanged(std::function<void()> changed) { m_listChanged = std::move(changed); }
    // The last client left: the keys go back to the lighting the user chose.
    void ClientsGone();

    // ControllerHost (the server's thread)
    std::optional<Controller> Describe() override;
    std::size_t LedCount() override;
    void SetLeds(std::size_t first, const std::vector<Colour>& colours) override;
    void SetCustomMode() override;
    void SetMode(std::size_t index, const Mode& settings) override;
    std::vector<std::string> ProfileNames() override;
    void LoadProfile(const std::string& name) override;

    // control::Events (any thread)
    void ProfileChanged(int id, const std::wstring& name) override;
    void ConnectionChanged(bool connected, int mode) override;
    void LightingChanged(const std::string& modeKey) override;
    void AssignmentsChanged(int) override {}

private:
    void RefreshProfiles();
    void ShowDirect();

    control::Commands& m_commands;
    DirectColours& m_direct;
    std::function<void()> m_listChanged;
    std::mutex m_lock;  // guards everything below
    KeyboardFacts m_facts;
    bool m_known = false;  // m_facts came from the program at least once
    std::vector<Colour> m_colours;
    bool m_directMode = false;
    std::vector<std::string> m_profiles;
};

} // namespace keystead::sdk
