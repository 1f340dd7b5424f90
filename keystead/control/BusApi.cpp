/*
 * Serves the keystead bus interface: the ControlService hands each method call and property read
 * to this class, which checks and converts the bus arguments and forwards them to Commands. Each
 * Commands call gets a callback that holds the bus call and answers it once, turning a refused
 * Outcome into a named error with its message. Property reads take a fresh Status snapshot each
 * time. The Events overrides turn changes into signals, plus PropertiesChanged where a property is
 * affected. Text crosses the bus as UTF-8 and is wide inside.
 */
#include "control/BusApi.h"

#include "control/InterfaceXml.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

using platform::BusCallPtr;
using platform::BusDict;
using platform::BusList;
using platform::BusValue;
using platform::FromUtf8;
using platform::ToUtf8;

namespace keystead::control {

namespace {

// A missing or non-string argument gives the empty text, so the call still reaches Commands with
// an empty name rather than failing here.
std::wstring Arg(const BusList& args, size_t i)
{
    const std::string* s = i < args.size() ? args[i].String() : nullptr;
    return s ? FromUtf8(*s) : std::wstring();
}

// Likewise, a missing or non-integer argument reads as 0.
std::int64_t IntArg(const BusList& args, size_t i)
{
    const std::int64_t* v = i < args.size() ? args[i].Int() : nullptr;
    return v ? *v : 0;
}

// On failure `out` is dropped; the error name comes from ErrorName and the message is sent as
// UTF-8.
void Answer(const BusCallPtr& call, const Outcome& outcome, BusList out)
{
    if (outcome.Ok())
        call->Return(std::move(out));
    else
        call->Fail(ErrorName(outcome.failure), ToUtf8(outcome.message));
}

// The returned callback holds the call, so Commands may answer later; it replies with no values.
Finished Done(BusCallPtr call)
{
    return [call](const Outcome& outcome) { Answer(call, outcome, {}); };
}

// Replies with the single id; on failure the id is not sent.
Reply<int> Id(BusCallPtr call)
{
    return [call](const Outcome& outcome, int id) { Answer(call, outcome, {BusValue(id)}); };
}

Outcome Bad(const std::string& what)
{
    // InvalidArgument, with the message as text for people.
    return Outcome::Refused(Failure::InvalidArgument, FromUtf8(what));
}

// "#rrggbb", "rrggbb", "0xrrggbb" or a number.
std::optional<std::uint32_t> ColourOf(const BusValue& v)
{
    // Numbers outside 0 to 0xFFFFFF are refused, for example 16777216.
    if (const std::int64_t* i = v.Int())
        return *i >= 0 && *i <= 0xFFFFFF ? std::optional(std::uint32_t(*i)) : std::nullopt;
    const std::string* s = v.String();
    if (!s)
        return std::nullopt;
    std::string text = *s;
    // '#' is checked first, so "#0x123456" keeps "0x" and fails the length test, while "0xff8000"
    // and "ff8000" both give 0xFF8000.
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    // Exactly six hex digits are required, so "#fff" is refused and strtoul cannot overflow 32
    // bits.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return std::uint32_t(std::strtoul(text.c_str(), nullptr, 16));
}

// The a{sv} of SetLighting; every setting is named and typed, or the call is refused.
Outcome ReadSettings(const BusValue& v, LightingSettings& out)
{
    const BusDict* dict = v.Dict();
    if (!dict)
        return Bad("settings must be a dictionary (a{sv})");
    // Entries apply in order, so a name given twice keeps its last value.
    for (const auto& [name, value] : *dict) {
        const std::int64_t* number = value.Int();
        // Integer settings are clamped to the int range, so 5000000000 becomes 2147483647;
        // per-mode ranges are not checked here.
        const auto small = [&](std::optional<int>& field) {
            if (!number)
                return Bad("setting \"" + name + "\" must be a number");
            field = int(std::clamp<std::int64_t>(*number, INT32_MIN, INT32_MAX));
            return Outcome::Done();
        };
        Outcome o;
        if (name == "brightness")
            o = small(out.brightness);
        else if (name == "speed")
            o = small(out.speed);
        else if (name == "option")
            o = small(out.option);
        else if (name == "direction") {
            if (!value.String())
                return Bad("setting \"direction\" must be a string: left or right");
            // Only the type is checked here.
            out.direction = *value.String();
        } else if (name == "colour" || name == "color") {
            out.colour = ColourOf(value);
            if (!out.colour)
                return Bad("setting \"colour\" must be #rrggbb or a number from 0 to 0xFFFFFF");
        } else if (name == "full-colour" || name == "full-color") {
            if (!value.Bool())
                return Bad("setting \"full-colour\" must be true or false");
            out.fullColour = *value.Bool();
        } else {
            // Any unknown name refuses the whole call; Call then drops the partly filled settings,
            // so nothing reaches Commands.
            return Bad("unknown setting \"" + name + "\" (brightness, speed, direction, colour, option, full-colour)");
        }
        if (!o.Ok())
            return o;
    }
    return Outcome::Done();
}

BusDict SettingsDict(const LightingSettings& s)
{
    // Only settings that hold a value are sent; colour goes out as an unsigned number.
    BusDict d;
    if (s.brightness)
        d.emplace_back("brightness", BusValue(*s.brightness));
    if (s.speed)
        d.emplace_back("speed", BusValue(*s.speed));
    if (s.direction)
        d.emplace_back("direction", BusValue(*s.direction));
    if (s.colour)
        d.emplace_back("colour", BusValue(unsigned(*s.colour)));
    if (s.option)
        d.emplace_back("option", BusValue(*s.option));
    if (s.fullColour)
        d.emplace_back("full-colour", BusValue(*s.fullColour));
    return d;
}

BusDict ModeDict(const LightingModeEntry& m)
{
    BusDict d;
    // A zero maximum means the mode lacks that setting, so the key is left out; the flag entries
    // below are always sent.
    if (m.brightnessMax > 0)
        d.emplace_back("brightness-max", BusValue(m.brightnessMax));
    if (m.speedMax > 0)
        d.emplace_back("speed-max", BusValue(m.speedMax));
    // Directions go out as the fixed list left, right rather than as a flag.
    if (m.directions)
        d.emplace_back("directions", BusValue(BusList{BusValue("left"), BusValue("right")}));
    d.emplace_back("colour", BusValue(m.colour));
    d.emplace_back("presets", BusValue(m.presets));
    d.emplace_back("full-colour", BusValue(m.fullColour));
    d.emplace_back("per-key", BusValue(m.perKey));
    return d;
}

Outcome ReadAssignment(const std::string& kind, const BusValue& v, KeyAssignmentRequest& out)
{
    out.kind = kind;
    const BusDict* dict = v.Dict();
    // The dictionary is required even for kinds that need no settings; an empty one passes.
    if (!dict)
        return Bad("settings must be a dictionary (a{sv})");
    for (const auto& [name, value] : *dict) {
        // usage is clamped to -1 and up, and a numeric macro becomes its decimal text, matching
        // the rule that macros are named by decimal id or by name. The kind itself is not checked
        // here.
        if (name == "usage" && value.Int())
            out.usage = int(std::clamp<std::int64_t>(*value.Int(), -1, INT32_MAX));
        else if (name == "macro" && (value.String() || value.Int()))
            out.macro = value.String() ? FromUtf8(*value.String()) : std::to_wstring(*value.Int());
        else
            return Bad("unknown or mistyped setting \"" + name + "\" (usage u, macro s)");
    }
    return Outcome::Done();
}

} // namespace

const char* InterfaceXml() { return kInterfaceXml; }

std::string ErrorName(Failure failure)
{
    switch (failure) {
    case Failure::InvalidArgument: return std::string(kErrorPrefix) + "InvalidArgument";
    case Failure::NotConnected: return std::string(kErrorPrefix) + "NotConnected";
    case Failure::Busy: return std::string(kErrorPrefix) + "Busy";
    case Failure::NotFound: return std::string(kErrorPrefix) + "NotFound";
    case Failure::LimitReached: return std::string(kErrorPrefix) + "LimitReached";
    case Failure::None: break;
    }
    // Reached for Failure::None and for any value outside the enum.
    return "org.freedesktop.DBus.Error.Failed";
}

BusApi::BusApi(Commands& commands) : m_commands(commands)
{
    platform::ControlServiceHandlers handlers;
    // Both handlers capture this, so the service must not outlive the object; the destructor stops
    // it first.
    handlers.call = [this](const std::string& method, BusList args, BusCallPtr call) {
        Call(method, std::move(args), std::move(call));
    };
    handlers.property = [this](const std::string& name) { return Property(name); };
    m_service = std::make_unique<platform::ControlService>(kBusName, kObjectPath, kInterfaceXml, std::move(handlers));
}

BusApi::~BusApi() { Stop(); }

bool BusApi::Start() { return m_service->Start(); }

void BusApi::Stop() { m_service->Stop(); }

std::optional<BusValue> BusApi::Property(const std::string& name) const
{
    // Each read takes a new Status snapshot, so values come from CurrentStatus at that moment.
    const Status s = m_commands.CurrentStatus();
    if (name == "Connected")
        return BusValue(s.connected);
    if (name == "Model")
        return BusValue(BusList{BusValue(s.deviceType), BusValue(ToUtf8(s.model))});
    // A disconnected keyboard reports -1 instead of its last mode, as ConnectionChanged does.
    if (name == "ConnectionMode")
        return BusValue(s.connected ? s.connectionMode : -1);
    if (name == "FirmwareVersion")
        return BusValue(ToUtf8(s.firmware));
    if (name == "ActiveProfile")
        return BusValue(BusList{BusValue(s.profileId), BusValue(ToUtf8(s.profileName))});
    if (name == "Language")
        return BusValue(s.language);
    // Unknown names give no value for the service to answer.
    return std::nullopt;
}

void BusApi::Call(const std::string& method, BusList args, BusCallPtr call)
{
    Commands& c = m_commands;
    // Methods are matched by exact name; each branch forwards one call and lets its callback send
    // the reply.
    if (method == "ListProfiles") {
        c.ListProfiles([call](const Outcome& o, std::vector<ProfileEntry> profiles) {
            BusList list;
            for (const ProfileEntry& p : profiles)
                list.push_back(BusValue(BusList{BusValue(p.id), BusValue(ToUtf8(p.name)), BusValue(p.active)}));
            Answer(call, o, {BusValue(std::move(list))});
        });
    } else if (method == "ActivateProfile") {
        c.ActivateProfile(Arg(args, 0), Id(call));
    } else if (method == "CreateProfile") {
        c.CreateProfile(Arg(args, 0), Id(call));
    } else if (method == "RenameProfile") {
        c.RenameProfile(Arg(args, 0), Arg(args, 1), Done(call));
    } else if (method == "DeleteProfile") {
        c.DeleteProfile(Arg(args, 0), Done(call));
    } else if (method == "ExportProfile") {
        c.ExportProfile(Arg(args, 0), Arg(args, 1), Done(call));
    } else if (method == "ImportProfile") {
        c.ImportProfile(Arg(args, 0), Id(call));
    } else if (method == "ListMacros") {
        c.ListMacros([call](const Outcome& o, std::vector<MacroEntry> macros) {
            BusList list;
            for (const MacroEntry& m : macros)
                list.push_back(BusValue(BusList{BusValue(m.id), BusValue(ToUtf8(m.name)), BusValue(m.events)}));
            Answer(call, o, {BusValue(std::move(list))});
        });
    } else if (method == "ExportMacros") {
        // The bus name is plural, but the Commands call takes one macro and one path.
        c.ExportMacro(Arg(args, 0), Arg(args, 1), Done(call));
    } else if (method == "ImportMacros") {
        c.ImportMacro(Arg(args, 0), Id(call));
    } else if (method == "PlayMacro") {
        c.PlayMacro(Arg(args, 0), Done(call));
    } else if (method == "ListLightingModes") {
        c.ListLightingModes([call](const Outcome& o, std::vector<LightingModeEntry> modes) {
            BusList list;
            for (const LightingModeEntry& m : modes)
                list.push_back(BusValue(
                    BusList{BusValue(m.mode), BusValue(m.key), BusValue(ToUtf8(m.name)), BusValue(ModeDict(m))}));
            Answer(call, o, {BusValue(std::move(list))});
        });
    } else if (method == "SetLighting") {
        LightingSettings settings;
        // Settings are parsed before Commands is called, so a malformed dictionary is answered
        // here and nothing is stored.
        const Outcome read = ReadSettings(args.size() > 1 ? args[1] : BusValue(), settings);
        if (!read.Ok())
            return Answer(call, read, {});
        c.SetLighting(Arg(args, 0), settings, Done(call));
    } else if (method == "GetLighting") {
        c.GetLighting([call](const Outcome& o, LightingState state) {
            Answer(call, o, {BusValue(state.modeKey), BusValue(SettingsDict(state.settings))});
        });
    } else if (method == "ListKeys") {
        c.ListKeys([call](const Outcome& o, std::vector<KeyEntry> keys) {
            BusList list;
            for (const KeyEntry& k : keys)
                list.push_back(BusValue(BusList{BusValue(k.index), BusValue(k.usage), BusValue(ToUtf8(k.name))}));
            Answer(call, o, {BusValue(std::move(list))});
        });
    } else if (method == "SetKeyColours") {
        std::vector<KeyColour> colours;
        // A missing argument gives an empty list; entries that are not two-element lists are
        // skipped, and non-integer parts read as 0.
        if (const BusList* pairs = args.empty() ? nullptr : args[0].List())
            for (const BusValue& pair : *pairs)
                if (const BusList* p = pair.List(); p && p->size() == 2)
                    colours.push_back({int(IntArg(*p, 0)), std::uint32_t(IntArg(*p, 1))});
        c.SetKeyColours(std::move(colours), Done(call));
    } else if (method == "SetAllKeys") {
        c.SetAllKeys(std::uint32_t(IntArg(args, 0)), Done(call));
    } else if (method == "GetKeyAssignment") {
        c.GetKeyAssignment(int(IntArg(args, 0)), [call](const Outcome& o, KeyAssignmentState state) {
            BusDict d;
            // usage and macro are sent only when non-zero and name only when non-empty, so the
            // dictionary may be empty.
            if (state.usage)
                d.emplace_back("usage", BusValue(state.usage));
            if (state.macro)
                d.emplace_back("macro", BusValue(state.macro));
            if (!state.name.empty())
                d.emplace_back("name", BusValue(ToUtf8(state.name)));
            Answer(call, o, {BusValue(state.kind), BusValue(std::move(d))});
        });
    } else if (method == "AssignKey") {
        KeyAssignmentRequest request;
        // Arguments are (usage, kind, settings); a missing kind becomes empty text.
        const std::string kind = args.size() > 1 && args[1].String() ? *args[1].String() : "";
        const Outcome read = ReadAssignment(kind, args.size() > 2 ? args[2] : BusValue(), request);
        if (!read.Ok())
            return Answer(call, read, {});
        c.AssignKey(int(IntArg(args, 0)), std::move(request), Done(call));
    } else if (method == "SdkServer") {
        // A missing or non-string action becomes empty text.
        const std::string action = !args.empty() && args[0].String() ? *args[0].String() : "";
        c.SdkServer(action, [call](const Outcome& o, std::string status) { Answer(call, o, {BusValue(status)}); });
    } else if (method == "Show") {
        c.Show(Done(call));
    } else if (method == "Quit") {
        c.Quit(Done(call));
    } else {
        // The standard UnknownMethod error, as bus clients expect for an unmatched name.
        call->Fail("org.freedesktop.DBus.Error.UnknownMethod", "no method " + method);
    }
}

void BusApi::ProfileChanged(int id, const std::wstring& name)
{
    // The signal and a PropertiesChanged for ActiveProfile both go out, so signal listeners and
    // property watchers both learn of it.
    m_service->EmitSignal("ProfileChanged", {BusValue(id), BusValue(ToUtf8(name))});
    m_service->EmitPropertiesChanged({"ActiveProfile"});
}

void BusApi::ConnectionChanged(bool connected, int mode)
{
    // The mode is -1 while disconnected, matching the ConnectionMode property; Model and
    // FirmwareVersion are announced with it.
    m_service->EmitSignal("ConnectionChanged", {BusValue(connected), BusValue(connected ? mode : -1)});
    m_service->EmitPropertiesChanged({"Connected", "ConnectionMode", "Model", "FirmwareVersion"});
}

void BusApi::LightingChanged(const std::string& modeKey)
{
    // No property covers lighting, so only the signal is sent.
    m_service->EmitSignal("LightingChanged", {BusValue(modeKey)});
}

void BusApi::AssignmentsChanged(int profile)
{
    // Only the signal; no property covers assignments.
    m_service->EmitSignal("AssignmentsChanged", {BusValue(profile)});
}

} // namespace keystead::control
