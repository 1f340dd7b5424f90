#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The program's entry points for other programs: what the session-bus service (and any other
// remote front end) may ask of the running program. Each call runs on the window's thread, as
// the pages' own handlers do, and reaches the keyboard through the worker's queue; its reply
// comes once, on that thread, after the change is stored and its upload queued. A refused call
// stores nothing.
namespace keystead::control {

enum class Failure { None, InvalidArgument, NotConnected, Busy, NotFound, LimitReached };

struct Outcome {
    Failure failure = Failure::None;
    std::wstring message; // for people, when refused

    bool Ok() const { return failure == Failure::None; }
    static Outcome Done() { return {}; }
    static Outcome Refused(Failure f, std::wstring why) { return {f, std::move(why)}; }
};

template <class T>
using Reply = std::function<void(const Outcome&, T)>;
using Finished = std::function<void(const Outcome&)>;

struct ProfileEntry {
    int id = 0;
    std::wstring name; // as the list shows it
    bool active = false;
};

struct MacroEntry {
    int id = 0;
    std::wstring name;
    int events = 0;
};

// A lighting mode and what it takes, as the lighting page offers it.
struct LightingModeEntry {
    int mode = 0;
    std::string key;      // stable across languages, e.g. "breathing"
    std::wstring name;    // in the current language
    int brightnessMax = 0; // 0: the mode has no brightness
    int speedMax = 0;
    bool directions = false; // left and right
    bool colour = false;     // a free colour
    int presets = 0;         // preset colours 0 to presets-1
    bool fullColour = false; // colour cycling
    bool perKey = false;
};

// Settings of a mode; what a call leaves out keeps its stored value.
struct LightingSettings {
    std::optional<int> brightness{};
    std::optional<int> speed{};
    std::optional<std::string> direction{}; // "left" or "right"
    std::optional<std::uint32_t> colour{};  // 0xRRGGBB
    std::optional<int> option{};            // preset colour
    std::optional<bool> fullColour{};
};

struct LightingState {
    std::string modeKey;
    LightingSettings settings;
};

struct KeyEntry {
    int index = 0; // place in the colour table
    int usage = 0; // HID usage
    std::wstring name;
    int row = -1;  // place in the layout's key grid; -1: none
    int col = -1;
};

struct KeyColour {
    int index = 0;
    std::uint32_t colour = 0; // 0xRRGGBB
};

struct KeyAssignmentRequest {
    std::string kind; // "default", "disabled", "key", "macro"
    std::optional<int> usage;
    std::optional<std::wstring> macro;
};

struct KeyAssignmentState {
    std::string kind;
    int usage = 0;
    int macro = 0;
    std::wstring name;
};

// What the program shows about itself; read from any thread.
struct Status {
    bool connected = false;
    int deviceType = 0;
    std::wstring model;
    int connectionMode = -1;
    std::wstring firmware;
    int profileId = 0;
    std::wstring profileName;
    int language = 0;
};

class Commands {
public:
    virtual ~Commands() = default;

    virtual Status CurrentStatus() const = 0;

    virtual void ListProfiles(Reply<std::vector<ProfileEntry>> reply) = 0;
    // Profiles, macros and modes are named by a decimal id or by name.
    virtual void ActivateProfile(std::wstring profile, Reply<int> reply) = 0;
    virtual void CreateProfile(std::wstring name, Reply<int> reply) = 0;
    virtual void RenameProfile(std::wstring profile, std::wstring name, Finished reply) = 0;
    virtual void DeleteProfile(std::wstring profile, Finished reply) = 0;
    virtual void ExportProfile(std::wstring profile, std::wstring path, Finished reply) = 0;
    virtual void ImportProfile(std::wstring path, Reply<int> reply) = 0;

    virtual void ListMacros(Reply<std::vector<MacroEntry>> reply) = 0;
    virtual void ExportMacro(std::wstring macro, std::wstring path, Finished reply) = 0;
    virtual void ImportMacro(std::wstring path, Reply<int> reply) = 0;
    virtual void PlayMacro(std::wstring macro, Finished reply) = 0;

    virtual void ListLightingModes(Reply<std::vector<LightingModeEntry>> reply) = 0;
    virtual void SetLighting(std::wstring mode, LightingSettings settings, Finished reply) = 0;
    virtual void GetLighting(Reply<LightingState> reply) = 0;
    virtual void ListKeys(Reply<std::vector<KeyEntry>> reply) = 0;
    virtual void SetKeyColours(std::vector<KeyColour> colours, Finished reply) = 0;
    virtual void SetAllKeys(std::uint32_t colour, Finished reply) = 0;
    virtual void GetKeyAssignment(int usage, Reply<KeyAssignmentState> reply) = 0;
    virtual void AssignKey(int usage, KeyAssignmentRequest request, Finished reply) = 0;

    virtual void Show(Finished reply) = 0;
    virtual void Quit(Finished reply) = 0;
    // The lighting SDK server: "on", "off" or "status"; the reply is "off" or where it listens.
    virtual void SdkServer(std::string action, Reply<std::string> reply) = 0;
};

// What changed, told to every remote front end (signals on the bus). On any thread.
class Events {
public:
    virtual ~Events() = default;
    virtual void ProfileChanged(int id, const std::wstring& name) = 0;
    virtual void ConnectionChanged(bool connected, int mode) = 0;
    virtual void LightingChanged(const std::string& modeKey) = 0;
    virtual void AssignmentsChanged(int profile) = 0;
};

} // namespace keystead::control
