/*
 * Implements the keystead-ctl command line. Run splits the arguments into plain words, --json,
 * --help and options that take a value, then picks the command from a table whose space-separated
 * name matches the most leading words. After checking that command's options and word count, it
 * calls the command's function with a Context. Commands talk to the running program by bus method
 * calls through Call and print the replies as text or JSON on stdout. Errors go to stderr through
 * Fail, which stores the exit code in the Context, and Run returns that code.
 */
#include "CtlCommands.h"

#include "CtlOutput.h"
#include "platform/bus/BusClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

using platform::BusDict;
using platform::BusList;
using platform::BusValue;

namespace keystead::ctl {

namespace {

// State shared by one run of a command: the bus client, the words that follow the command name,
// the options Run accepted (with "color" renamed "colour"), the --json flag and the exit code.
struct Context {
    platform::BusClient& client;
    std::vector<std::string> words;                 // the command's arguments
    std::map<std::string, std::string> options;     // --name value
    bool json = false;
    // Stays Done unless Fail is called. Each Fail overwrites the code set by the one before.
    int exit = Exit::Done;
};

// One row of the command table. The words of name are matched against the leading arguments,
// minWords and maxWords bound the words left after the name, and options lists the only option
// names the command accepts.
struct Command {
    const char* name;      // "profile activate"
    const char* arguments; // "PROFILE"
    const char* help;
    size_t minWords;
    size_t maxWords;
    std::vector<std::string> options; // that take a value
    std::function<void(Context&)> run;
};

// Only prints the message and records the exit code; it does not stop the command, so callers
// return right after calling it.
void Fail(Context& c, int exit, const std::string& message)
{
    std::fprintf(stderr, "keystead-ctl: %s\n", message.c_str());
    c.exit = exit;
}

// On success, returns the reply's values. On a bus error, sets the exit code (NotRunning when the
// service is missing, Refused otherwise, giving the error name when it has no message) and returns
// nullopt so callers skip their printing.
std::optional<BusList> Call(Context& c, const std::string& method, const BusList& args = {})
{
    auto result = c.client.Call(method, args);
    if (auto* out = std::get_if<BusList>(&result))
        return std::move(*out);
    const platform::BusError& error = std::get<platform::BusError>(result);
    if (error.ServiceMissing())
        Fail(c, Exit::NotRunning, "Keystead is not running (no org.keystead.Keystead1 on the session bus)");
    else
        Fail(c, Exit::Refused, error.message.empty() ? error.name : error.message);
    return std::nullopt;
}

std::string Str(const BusValue& v) { return v.String() ? *v.String() : std::string(); }
// An integer reads as itself and a boolean as 0 or 1. Anything else, including a string or an
// empty value, reads as 0.
long long Num(const BusValue& v) { return v.Int() ? *v.Int() : v.Bool() ? *v.Bool() : 0; }
// A linear search in which the first entry with the name wins. Returns null when the name is
// absent.
const BusValue* Field(const BusDict& d, const std::string& name)
{
    for (const auto& [key, value] : d)
        if (key == name)
            return &value;
    return nullptr;
}

// Base 0 lets strtoll read "0x1F" as 31, "017" as octal 15 and "17" as 17. Trailing text or an
// out-of-range value gives nullopt. An empty string is turned away first because strtoll would
// read it as 0 with nothing left over.
std::optional<long long> Number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE)
        return std::nullopt;
    return v;
}

// Accepts "#rrggbb", "0xrrggbb" or six bare hex digits. For example, "#FF8000" gives 0xFF8000 =
// 16744448. Three-digit forms and any other length are rejected.
std::optional<long long> Colour(std::string text)
{
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    // No error check is needed here, since only six hex digits can reach this line.
    return std::strtoll(text.c_str(), nullptr, 16);
}

// Gives the receiving side a normalised path that does not depend on this process's working
// directory. If absolute fails, the path is returned as it was given.
std::string Absolute(const std::string& path)
{
    std::error_code error;
    const auto p = std::filesystem::absolute(path, error);
    return error ? path : p.lexically_normal().string();
}

// Lower-cases byte by byte through unsigned char so that bytes above 127 never reach tolower as
// negative values. Only single-byte letters change.
std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A key by its name on the key page (case ignored) or its HID usage: (index, usage).
std::optional<std::pair<long long, long long>> FindKey(Context& c, const std::string& key)
{
    // Asks for the key list on every lookup, so keys set-colour makes one ListKeys call per pair.
    // Each row is read as (colour index, usage, name).
    const auto keys = Call(c, "ListKeys");
    if (!keys)
        return std::nullopt;
    // Text that parses as a number may match a key's usage, and a name match is always tried too.
    // The first row to match wins, so "0x29" finds the key with usage 41.
    const auto number = Number(key);
    // An empty reply, or one whose first value is not a list, is walked as an empty list and ends
    // in the failure below.
    for (const BusValue& k : keys->empty() || !(*keys)[0].List() ? BusList{} : *(*keys)[0].List()) {
        const BusList& fields = *k.List();
        if ((number && Num(fields[1]) == *number) || Lower(Str(fields[2])) == Lower(key))
            return std::pair{Num(fields[0]), Num(fields[1])};
    }
    Fail(c, Exit::Refused, "no key \"" + key + "\" on this keyboard (keystead-ctl keys list)");
    return std::nullopt;
}

// With --json, prints one array of objects, pairing the field names with each row's values by
// position and stopping at whichever is shorter. Otherwise, prints line(row) for each row, one per
// line.
void PrintList(Context& c, const BusList& rows, const std::vector<std::string>& fields,
               const std::function<std::string(const BusList&)>& line)
{
    if (c.json) {
        std::string out = "[";
        for (size_t i = 0; i < rows.size(); ++i) {
            const BusList& row = *rows[i].List();
            out += i ? "," : "";
            out += "{";
            for (size_t f = 0; f < fields.size() && f < row.size(); ++f)
                out += (f ? "," : "") + JsonString(fields[f]) + ":" + Json(row[f]);
            out += "}";
        }
        std::printf("%s]\n", out.c_str());
        return;
    }
    for (const BusValue& row : rows)
        std::printf("%s\n", line(*row.List()).c_str());
}

// The rows are the first value of the reply. Any other shape yields a static empty list, so
// callers can still hold a reference to the result.
const BusList& Rows(const BusList& out)
{
    static const BusList none;
    return !out.empty() && out[0].List() ? *out[0].List() : none;
}

// Reads every property in one request instead of going through Call, so it repeats Call's error
// handling. A missing Model or ActiveProfile reads as (0, ""), and a missing Connected as not
// connected.
void Status(Context& c)
{
    auto result = c.client.Properties();
    if (auto* error = std::get_if<platform::BusError>(&result)) {
        if (error->ServiceMissing())
            return Fail(c, Exit::NotRunning, "Keystead is not running (no org.keystead.Keystead1 on the session bus)");
        return Fail(c, Exit::Refused, error->message);
    }
    const BusDict& p = std::get<BusDict>(result);
    const auto get = [&](const char* name) { const BusValue* v = Field(p, name); return v ? *v : BusValue(); };
    const bool connected = get("Connected").Bool() && *get("Connected").Bool();
    const BusList model = get("Model").List() ? *get("Model").List() : BusList{BusValue(0), BusValue("")};
    const BusList profile = get("ActiveProfile").List() ? *get("ActiveProfile").List() : BusList{BusValue(0), BusValue("")};
    const long long mode = Num(get("ConnectionMode"));
    if (c.json) {
        std::printf("{\"connected\":%s,\"model\":%s,\"device_type\":%lld,\"connection_mode\":%lld,\"firmware\":%s,"
                    "\"active_profile\":%s,\"active_profile_id\":%lld,\"language\":%lld}\n",
                    connected ? "true" : "false", JsonString(Str(model[1])).c_str(), Num(model[0]), mode,
                    JsonString(Str(get("FirmwareVersion"))).c_str(), JsonString(Str(profile[1])).c_str(), Num(profile[0]),
                    Num(get("Language")));
        return;
    }
    // Connection modes 0, 1 and 2 are named here; any other value prints as unknown. The
    // connection line appears only when a keyboard is connected.
    static const char* kModes[] = {"cable", "2.4 GHz receiver", "Bluetooth"};
    std::printf("connected: %s\n", connected ? "yes" : "no");
    std::printf("model: %s (%lld)\n", Str(model[1]).c_str(), Num(model[0]));
    if (connected)
        std::printf("connection: %s\n", mode >= 0 && mode <= 2 ? kModes[mode] : "unknown");
    if (!Str(get("FirmwareVersion")).empty())
        std::printf("firmware: %s\n", Str(get("FirmwareVersion")).c_str());
    std::printf("active profile: %s (%lld)\n", Str(profile[1]).c_str(), Num(profile[0]));
    std::printf("language: %lld\n", Num(get("Language")));
}

// Sends only the settings given on the command line, keyed by option name, and the mode is
// words[0]. Each option is checked before the bus call, so one bad option sends nothing.
void LightingSet(Context& c)
{
    BusDict settings;
    for (const char* name : {"brightness", "speed", "option"})
        if (auto it = c.options.find(name); it != c.options.end()) {
            const auto n = Number(it->second);
            if (!n)
                return Fail(c, Exit::BadCommandLine, std::string("--") + name + " takes a number");
            // Numbers are clamped into the 32-bit range, so --speed 5000000000 is sent as
            // 2147483647.
            settings.emplace_back(name, BusValue(std::int64_t(std::clamp<long long>(*n, INT32_MIN, INT32_MAX))));
        }
    if (auto it = c.options.find("direction"); it != c.options.end()) {
        if (it->second != "left" && it->second != "right")
            return Fail(c, Exit::BadCommandLine, "--direction takes left or right");
        settings.emplace_back("direction", BusValue(it->second));
    }
    if (auto it = c.options.find("colour"); it != c.options.end()) {
        const auto colour = Colour(it->second);
        if (!colour)
            return Fail(c, Exit::BadCommandLine, "--colour takes #rrggbb");
        settings.emplace_back("colour", BusValue(std::int64_t(*colour)));
    }
    if (auto it = c.options.find("full-colour"); it != c.options.end()) {
        if (it->second != "on" && it->second != "off")
            return Fail(c, Exit::BadCommandLine, "--full-colour takes on or off");
        // on and off are sent as a boolean, not as text.
        settings.emplace_back("full-colour", BusValue(it->second == "on"));
    }
    Call(c, "SetLighting", {BusValue(c.words[0]), BusValue(std::move(settings))});
}

// Expects a reply of (mode, settings dict); anything shorter or of another shape prints nothing.
// Colours are printed through ColourText in both output forms.
void LightingGet(Context& c)
{
    const auto out = Call(c, "GetLighting");
    if (!out || out->size() < 2 || !(*out)[1].Dict())
        return;
    const BusDict& settings = *(*out)[1].Dict();
    if (c.json) {
        // The mode comes first, followed by the settings in the order they were received.
        BusDict all{{"mode", (*out)[0]}};
        for (const auto& [name, value] : settings)
            all.emplace_back(name, name == "colour" ? BusValue(ColourText(Num(value))) : value);
        std::printf("%s\n", Json(BusValue(all)).c_str());
        return;
    }
    std::printf("mode: %s\n", Str((*out)[0]).c_str());
    for (const auto& [name, value] : settings)
        std::printf("%s: %s\n", name.c_str(),
                    name == "colour" ? ColourText(Num(value)).c_str()
                    : value.Bool()   ? (*value.Bool() ? "on" : "off")
                                     : (value.String() ? Str(value) : Json(value)).c_str());
}

// A mode row is (mode, key, name, capabilities). The line is key, name and the settings it takes,
// or "-" for none. Example: brightness-max 4, presets 3 and a directions entry give "brightness
// 1-4, direction left|right, option 0-2". The presence of directions is enough; colour, presets,
// full-colour and per-key must also be non-zero.
std::string ModeLine(const BusList& m)
{
    std::string line = Str(m[1]) + "\t" + Str(m[2]);
    std::string takes;
    const BusDict& d = m[3].Dict() ? *m[3].Dict() : BusDict{};
    const auto add = [&](const std::string& what) { takes += (takes.empty() ? "" : ", ") + what; };
    if (const BusValue* v = Field(d, "brightness-max"))
        add("brightness 1-" + std::to_string(Num(*v)));
    if (const BusValue* v = Field(d, "speed-max"))
        add("speed 1-" + std::to_string(Num(*v)));
    if (Field(d, "directions"))
        add("direction left|right");
    if (const BusValue* v = Field(d, "colour"); v && Num(*v))
        add("colour");
    if (const BusValue* v = Field(d, "presets"); v && Num(*v))
        add("option 0-" + std::to_string(Num(*v) - 1));
    if (const BusValue* v = Field(d, "full-colour"); v && Num(*v))
        add("full-colour");
    if (const BusValue* v = Field(d, "per-key"); v && Num(*v))
        add("per-key colours");
    return line + "\t" + (takes.empty() ? "-" : takes);
}

// An odd word count is rejected before any bus call. Each colour is checked before its key is
// looked up, and the first failure stops everything, so nothing is sent. Each pair sent is (colour
// index, colour), not the usage.
void KeysSetColour(Context& c)
{
    if (c.words.size() % 2 != 0)
        return Fail(c, Exit::BadCommandLine, "keys set-colour takes pairs of KEY #rrggbb");
    BusList pairs;
    for (size_t i = 0; i < c.words.size(); i += 2) {
        const auto colour = Colour(c.words[i + 1]);
        if (!colour)
            return Fail(c, Exit::BadCommandLine, "\"" + c.words[i + 1] + "\" is not a colour (#rrggbb)");
        const auto key = FindKey(c, c.words[i]);
        if (!key)
            return;
        pairs.push_back(BusValue(BusList{BusValue(std::int64_t(key->first)), BusValue(std::int64_t(*colour))}));
    }
    Call(c, "SetKeyColours", {BusValue(std::move(pairs))});
}

// Words are KEY KIND and perhaps a third word; Run already ensures two or three. The kind and its
// argument are checked before the key is looked up, and the key is sent by its HID usage. For kind
// key, the other key is also sent by its usage.
void KeysAssign(Context& c)
{
    const std::string& kind = c.words[1];
    BusDict settings;
    if (kind == "key") {
        if (c.words.size() != 3)
            return Fail(c, Exit::BadCommandLine, "keys assign KEY key OTHER-KEY");
        const auto other = FindKey(c, c.words[2]);
        if (!other)
            return;
        settings.emplace_back("usage", BusValue(std::int64_t(other->second)));
    } else if (kind == "macro") {
        if (c.words.size() != 3)
            return Fail(c, Exit::BadCommandLine, "keys assign KEY macro MACRO");
        settings.emplace_back("macro", BusValue(c.words[2]));
    } else if ((kind == "default" || kind == "disabled") && c.words.size() == 2) {
    } else {
        return Fail(c, Exit::BadCommandLine, "keys assign KEY default|disabled|key OTHER-KEY|macro MACRO");
    }
    const auto key = FindKey(c, c.words[0]);
    if (key)
        Call(c, "AssignKey", {BusValue(std::int64_t(key->second)), BusValue(kind), BusValue(std::move(settings))});
}

// Expects a reply of (kind, settings dict). Text prints the kind followed by name=value pairs;
// JSON puts the kind first, then the settings.
void KeysGet(Context& c)
{
    const auto key = FindKey(c, c.words[0]);
    if (!key)
        return;
    const auto out = Call(c, "GetKeyAssignment", {BusValue(std::int64_t(key->second))});
    if (!out || out->size() < 2)
        return;
    if (c.json) {
        BusDict all{{"kind", (*out)[0]}};
        if ((*out)[1].Dict())
            for (const auto& entry : *(*out)[1].Dict())
                all.push_back(entry);
        std::printf("%s\n", Json(BusValue(all)).c_str());
        return;
    }
    std::string line = Str((*out)[0]);
    if ((*out)[1].Dict())
        for (const auto& [name, value] : *(*out)[1].Dict())
            line += " " + name + "=" + Plain(value);
    std::printf("%s\n", line.c_str());
}

void Monitor(Context& c)
{
    // The first callback prints each signal as it arrives and flushes stdout, so piped output
    // appears line by line. The second reports on stderr whether the program is present. An error
    // returned by Watch ends with NotRunning.
    const auto error = c.client.Watch(
        [&c](const std::string& signal, const BusList& args) {
            if (c.json) {
                std::printf("{\"signal\":%s,\"args\":%s}\n", JsonString(signal).c_str(), Json(BusValue(args)).c_str());
            } else {
                std::string line = signal;
                for (const BusValue& a : args)
                    line += " " + Plain(a);
                std::printf("%s\n", line.c_str());
            }
            std::fflush(stdout);
        },
        [](bool present) {
            std::fprintf(stderr, present ? "keystead-ctl: watching Keystead's signals\n"
                                         : "keystead-ctl: Keystead is not running; waiting for it\n");
        });
    if (error)
        Fail(c, Exit::NotRunning, error->message);
}

std::vector<Command> Commands()
{
    // Builds a handler that sends the chosen words as strings. A non-negative w picks words[w] as
    // given, and a negative w picks words[-w-1] made absolute, so {0, -2} sends words[0] as it is
    // and words[1] as a path. When the first reply value is an integer, such as a new id, it is
    // printed.
    const auto simple = [](const char* method, std::vector<int> words) {
        return [method, words](Context& c) {
            BusList args;
            for (int w : words)
                args.push_back(BusValue(w < 0 ? Absolute(c.words[size_t(-w - 1)]) : c.words[size_t(w)]));
            if (const auto out = Call(c, method, args); out && !out->empty() && (*out)[0].Int())
                std::printf("%lld\n", Num((*out)[0]));
        };
    };
    // Usage lists the commands in this order. Because Run picks the longest matching name, a group
    // word alone, such as "profile", matches no command. "color" is accepted for lighting set and
    // stored as "colour".
    return {
        {"status", "", "Shows whether a keyboard is connected, its model, connection, firmware, the current profile "
                       "and the language.", 0, 0, {}, Status},
        {"profile list", "", "Lists the profiles: id, name; * marks the current one.", 0, 0, {},
         [](Context& c) {
             if (const auto out = Call(c, "ListProfiles"))
                 PrintList(c, Rows(*out), {"id", "name", "active"}, [](const BusList& p) {
                     return std::string(Num(p[2]) ? "* " : "  ") + std::to_string(Num(p[0])) + "\t" + Str(p[1]);
                 });
         }},
        {"profile activate", "PROFILE", "Makes a profile (name or id) the current one.", 1, 1, {}, simple("ActivateProfile", {0})},
        {"profile create", "NAME", "Adds an empty profile and prints its id.", 1, 1, {}, simple("CreateProfile", {0})},
        {"profile rename", "PROFILE NAME", "Renames a profile.", 2, 2, {}, simple("RenameProfile", {0, 1})},
        {"profile delete", "PROFILE", "Deletes a profile (never the last one).", 1, 1, {}, simple("DeleteProfile", {0})},
        {"profile export", "PROFILE FILE", "Writes a profile file.", 2, 2, {}, simple("ExportProfile", {0, -2})},
        {"profile import", "FILE", "Reads a profile file; the new profile becomes current. Prints its id.", 1, 1, {},
         simple("ImportProfile", {-1})},
        {"macro list", "", "Lists the macros: id, name, number of events.", 0, 0, {},
         [](Context& c) {
             if (const auto out = Call(c, "ListMacros"))
                 PrintList(c, Rows(*out), {"id", "name", "events"}, [](const BusList& m) {
                     return std::to_string(Num(m[0])) + "\t" + Str(m[1]) + "\t" + std::to_string(Num(m[2]));
                 });
         }},
        {"macro play", "MACRO", "Plays a macro (name or id) as its key would.", 1, 1, {}, simple("PlayMacro", {0})},
        {"macro export", "MACRO FILE", "Writes a macro file.", 2, 2, {}, simple("ExportMacros", {0, -2})},
        {"macro import", "FILE", "Reads a macro file and prints the new macro's id.", 1, 1, {}, simple("ImportMacros", {-1})},
        {"lighting modes", "", "Lists the lighting modes: key, name and the settings each takes.", 0, 0, {},
         [](Context& c) {
             if (const auto out = Call(c, "ListLightingModes"))
                 PrintList(c, Rows(*out), {"mode", "key", "name", "settings"}, ModeLine);
         }},
        {"lighting get", "", "Shows the current lighting mode and its settings.", 0, 0, {}, LightingGet},
        {"lighting set", "MODE [--brightness N] [--speed N] [--direction left|right] [--colour #rrggbb] [--option N] "
                         "[--full-colour on|off]",
         "Makes a mode current with the settings given; the others keep their stored values.", 1, 1,
         {"brightness", "speed", "direction", "colour", "color", "option", "full-colour"}, LightingSet},
        {"keys list", "", "Lists the keys: colour index, HID usage, name.", 0, 0, {},
         [](Context& c) {
             if (const auto out = Call(c, "ListKeys"))
                 PrintList(c, Rows(*out), {"index", "usage", "name"}, [](const BusList& k) {
                     return std::to_string(Num(k[0])) + "\t" + std::to_string(Num(k[1])) + "\t" + Str(k[2]);
                 });
         }},
        {"keys set-colour", "KEY #rrggbb [KEY #rrggbb ...]",
         "Gives keys (by name or HID usage) their own colours; the per-key mode becomes current.", 2, 1000, {},
         KeysSetColour},
        {"keys set-all", "#rrggbb", "Gives every key the one colour in the per-key mode.", 1, 1, {},
         [](Context& c) {
             const auto colour = Colour(c.words[0]);
             if (!colour)
                 return Fail(c, Exit::BadCommandLine, "\"" + c.words[0] + "\" is not a colour (#rrggbb)");
             Call(c, "SetAllKeys", {BusValue(std::int64_t(*colour))});
         }},
        {"keys get", "KEY", "Shows a key's assignment in the current profile.", 1, 1, {}, KeysGet},
        {"keys assign", "KEY default|disabled|key OTHER-KEY|macro MACRO",
         "Assigns a key of the current profile.", 2, 3, {}, KeysAssign},
        {"monitor", "", "Prints the program's signals as they come, one line each, until interrupted.", 0, 0, {}, Monitor},
        {"sdk-server", "on|off|status", "Turns the lighting SDK server on or off, or shows where it listens.", 1, 1, {},
         [](Context& c) {
             if (const auto out = Call(c, "SdkServer", {BusValue(c.words[0])}); out && !out->empty())
                 std::printf("%s\n", Str((*out)[0]).c_str());
         }},
        {"show", "", "Shows and raises the window.", 0, 0, {}, [](Context& c) { Call(c, "Show"); }},
        {"quit", "", "Ends the program.", 0, 0, {}, [](Context& c) { Call(c, "Quit"); }},
    };
}

// Lists every command's name and arguments to the given stream, followed by the exit codes.
void Usage(FILE* to, const std::vector<Command>& commands)
{
    std::fprintf(to, "usage: keystead-ctl [--json] COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const Command& c : commands)
        std::fprintf(to, "  %s%s%s\n", c.name, *c.arguments ? " " : "", c.arguments);
    std::fprintf(to, "\n--json prints listings and status as JSON. keystead-ctl COMMAND --help tells more.\n"
                     "Exit codes: 0 done, 1 refused by Keystead, 2 bad command line, 3 Keystead is not running.\n");
}

void CommandHelp(const Command& c)
{
    std::printf("usage: keystead-ctl %s%s%s\n\n%s\n", c.name, *c.arguments ? " " : "", c.arguments, c.help);
}

} // namespace

// Options may stand anywhere and take their value as --name=value or from the next argument. "--"
// alone and single-dash words count as plain words. A trailing option without a value gets the
// marker "\x01", which is rejected only when the command accepts that option.
int Run(const std::vector<std::string>& args, platform::BusClient& client)
{
    const std::vector<Command> commands = Commands();
    bool help = false, json = false;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            help = true;
        else if (a == "--json")
            json = true;
        else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            const size_t eq = a.find('=');
            if (eq != std::string::npos)
                options.emplace_back(a.substr(2, eq - 2), a.substr(eq + 1));
            else if (i + 1 < args.size())
                options.emplace_back(a.substr(2), args[++i]);
            else
                options.emplace_back(a.substr(2), std::string("\x01")); // a value is missing
        } else
            words.push_back(a);
    }
    // "help profile activate" works like "profile activate --help".
    if (!words.empty() && words[0] == "help") {
        words.erase(words.begin());
        help = true;
    }
    // The longest command name the words start with.
    const Command* command = nullptr;
    size_t used = 0;
    // Example: for "profile activate Work", "profile activate" matches two words, so used becomes
    // 2 and the command receives ["Work"].
    for (const Command& c : commands) {
        std::vector<std::string> name;
        // Splits the name at spaces; start moves past the end only after the last word has been
        // taken.
        for (size_t start = 0, end; start <= std::string(c.name).size(); start = end + 1) {
            end = std::string(c.name).find(' ', start);
            if (end == std::string::npos)
                end = std::string(c.name).size();
            name.push_back(std::string(c.name).substr(start, end - start));
        }
        if (name.size() <= words.size() && std::equal(name.begin(), name.end(), words.begin()) && name.size() > used) {
            command = &c;
            used = name.size();
        }
    }
    if (!command) {
        // Help with no words prints the full usage to stdout and succeeds.
        if (help && words.empty()) {
            Usage(stdout, commands);
            return Exit::Done;
        }
        // Lists every command whose name starts with the first word and a space, so "keys --help"
        // lists all the keys commands. Only words[0] is used.
        if (help) { // help for a group ("profile --help")
            bool any = false;
            for (const Command& c : commands)
                if (std::string(c.name).rfind(words[0] + " ", 0) == 0) {
                    std::printf("keystead-ctl %s%s%s\n", c.name, *c.arguments ? " " : "", c.arguments);
                    any = true;
                }
            if (any)
                return Exit::Done;
        }
        if (words.empty())
            std::fprintf(stderr, "keystead-ctl: a command is missing\n");
        else
            std::fprintf(stderr, "keystead-ctl: unknown command \"%s\"\n", words[0].c_str());
        Usage(stderr, commands);
        return Exit::BadCommandLine;
    }
    if (help) {
        CommandHelp(*command);
        return Exit::Done;
    }
    Context c{client, std::vector<std::string>(words.begin() + long(used), words.end()), {}, json, Exit::Done};
    for (const auto& [name, value] : options) {
        // Every option must appear in the command's list, and the first one that does not fails
        // before anything runs.
        if (std::find(command->options.begin(), command->options.end(), name) == command->options.end()) {
            std::fprintf(stderr, "keystead-ctl: %s takes no option --%s\n", command->name, name.c_str());
            return Exit::BadCommandLine;
        }
        if (value == "\x01") {
            std::fprintf(stderr, "keystead-ctl: --%s needs a value\n", name.c_str());
            return Exit::BadCommandLine;
        }
        // A repeated option keeps its last value, and "color" and "colour" share one entry.
        c.options[name == "color" ? "colour" : name] = value;
    }
    // The word count is checked only after the options, so a bad option is reported first.
    if (c.words.size() < command->minWords || c.words.size() > command->maxWords) {
        std::fprintf(stderr, "usage: keystead-ctl %s%s%s\n", command->name, *command->arguments ? " " : "",
                     command->arguments);
        return Exit::BadCommandLine;
    }
    command->run(c);
    // Done, unless the command called Fail.
    return c.exit;
}

} // namespace keystead::ctl
