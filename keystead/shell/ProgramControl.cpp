/*
 * Answers remote control requests (profiles, macros, lighting, key colours, key assignments, the
 * window, the SDK server) by running each one on the UI thread through OnWindow. The answer goes
 * back through the request's reply callback as an Outcome. Profiles and macros are found by
 * reference against the names from ProfileNames and FindMacro. Changes seen by the key page, the
 * lighting page and the device session come back through OnKeyTable, TellLighting and
 * OnConnection. These forward to m_events only while it is set. Attach must run once the session
 * exists, and Detach must run before the pages or session go.
 */
#include "shell/ProgramControl.h"

#include "base/Language.h"
#include "base/PageIndex.h"
#include "base/ProfileNames.h"
#include "control/Rules.h"
#include "device/Worker.h"
#include "devicedesc/ProductConfig.h"
#include "keycodes/KeyFunction.h"
#include "keycodes/KeyFunctionNames.h"
#include "keys/KeyPage.h"
#include "lighting/LightModeDefaults.h"
#include "lighting/LightModeEditor.h"
#include "platform/fs/IniFile.h"
#include "platform/text/TextCodec.h"
#include "profiles/ExchangeFiles.h"
#include "profiles/ExchangeImport.h"
#include "profiles/ProfileManager.h"
#include "shell/DeviceSession.h"
#include "shell/KeyboardDlg.h"
#include "shell/ProgramKeyPage.h"
#include "shell/ProgramLightingPage.h"
#include "shell/ProgramSoftKeys.h"
#include "shell/UiLog.h"
#include "store/DataStore.h"

#include <cwchar>
#include <filesystem>

using keystead::control::Failure;
using keystead::control::Finished;
using keystead::control::LightingModeEntry;
using keystead::control::Outcome;
using keystead::control::Reply;
using keystead::lighting::kLightProfile;
namespace Func = keystead::lighting::Func;
namespace KeyKind = keystead::keycodes::KeyKind;

namespace keystead::shell {

namespace {

// Language text whose value is passed as the stem from which profile display names are built.
constexpr int kProfileStemText = 65;
// Language id whose language file supplies the English mode names used for mode keys.
constexpr int kEnglish = 1033;
constexpr int kMacrosPage = base::PageIndex::Macros;

Outcome Refused(Failure f, std::wstring why) { return Outcome::Refused(f, std::move(why)); }
// Builds a message such as no macro "x" for what L"macro" and reference L"x".
Outcome NotFound(const std::wstring& what, const std::wstring& reference)
{
    return Refused(Failure::NotFound, L"no " + what + L" \"" + reference + L"\"");
}
Outcome NoKeyboard() { return Refused(Failure::NotConnected, L"no keyboard is connected"); }

// Paths must be absolute and non-empty; mustExist also requires an existing regular file. Exports
// pass false, so the target may be new.
Outcome CheckPath(const std::wstring& path, bool mustExist)
{
    const std::filesystem::path p(platform::ToUtf8(path));
    if (path.empty() || !p.is_absolute())
        return Refused(Failure::InvalidArgument, L"the file must be given with its absolute path");
    if (mustExist && !std::filesystem::is_regular_file(p))
        return Refused(Failure::NotFound, L"no file " + path);
    return Outcome::Done();
}

// Maps an import status to an Outcome. StoreFailed, and any status not listed, falls through to
// Busy.
Outcome ImportRefusal(profiles::ImportStatus status, const std::wstring& what)
{
    switch (status) {
    case profiles::ImportStatus::Imported: return Outcome::Done();
    case profiles::ImportStatus::NotAnExchangeFile: return Refused(Failure::InvalidArgument, L"not a " + what + L" file");
    case profiles::ImportStatus::TooLarge: return Refused(Failure::InvalidArgument, L"the file is beyond the import limits");
    case profiles::ImportStatus::StoreFailed: break;
    }
    return Refused(Failure::Busy, L"the " + what + L" could not be stored");
}

} // namespace

// Listeners are set here so that key table and lighting changes reach OnKeyTable and TellLighting
// from construction on.
ProgramControl::ProgramControl(KeyboardDlg& window, ProgramKeyPage& keyPage, ProgramLightingPage& lightingPage,
                               ProgramSoftKeys& softKeys)
    : m_window(window), m_keyPage(keyPage), m_lightingPage(lightingPage), m_softKeys(softKeys)
{
    m_keyPage.SetKeyTableListener([this](int profile) { OnKeyTable(profile); });
    m_lightingPage.SetChangeListener([this] { TellLighting(); });
}

// Detach first, so no connection call is in flight while the page listeners are cleared.
ProgramControl::~ProgramControl()
{
    Detach();
    m_keyPage.SetKeyTableListener(nullptr);
    m_lightingPage.SetChangeListener(nullptr);
}

// Queues `work` for the UI thread. If the window is exiting or has no session, `refuse` gets Busy
// and `work` never runs. Uploads are quiet only for the span of `work`.
void ProgramControl::OnWindow(std::function<void()> work, std::function<void(const Outcome&)> refuse)
{
    m_window.RunOnUiThread([this, work = std::move(work), refuse = std::move(refuse)] {
        if (m_window.Exiting() || !m_window.Session())
            return refuse(Refused(Failure::Busy, L"the program is ending"));
        m_window.SetQuietUploads(true);
        work();
        m_window.SetQuietUploads(false);
    });
}

// Hooks session connection changes to OnConnection. Call it only after the session exists, since a
// missing session leaves connections unheard.
void ProgramControl::Attach()
{
    if (DeviceSession* session = m_window.Session())
        session->SetConnectionListener([this](bool connected) { OnConnection(connected); });
    // Reports the current connection once, because a keyboard found before the listener was set
    // raised no event; OnConnection drops it if nothing changed.
    OnConnection(m_window.State().KeyboardConnected()); // a keyboard found before we listened
    // Baseline for OnKeyTable, so a later key table report for the same profile counts as an
    // assignment change, not a profile change.
    m_lastProfile = m_window.State().ProfileId();
}

// Clears the connection listener before the events pointer, so a worker call in progress finishes
// before m_events goes null.
void ProgramControl::Detach()
{
    if (DeviceSession* session = m_window.Session())
        session->SetConnectionListener(nullptr); // waits for a call in progress on the worker
    m_events = nullptr;
}

control::Status ProgramControl::CurrentStatus() const
{
    control::Status s;
    base::SessionState& state = m_window.State();
    s.connected = state.KeyboardConnected();
    // The connection mode is -1 whenever no keyboard is connected.
    s.connectionMode = s.connected ? state.ConnectionMode() : -1;
    s.deviceType = state.DeviceType();
    // The model name stays empty without a session or when the product configuration does not list
    // the device type.
    if (const DeviceSession* session = m_window.Session())
        if (const auto* model = devicedesc::FindKeyboardByType(session->Config().keyboards, s.deviceType))
            s.model = model->name;
    // A negative firmware version is treated as unknown, and firmware is reported only while
    // connected.
    const int firmware = m_window.LastFirmwareVersion();
    if (s.connected && firmware >= 0)
        s.firmware = std::to_wstring(firmware);
    s.profileId = state.ProfileId();
    // The profile name stays empty if the current id is missing from the list.
    for (const control::ProfileEntry& p : Profiles())
        if (p.id == s.profileId)
            s.profileName = p.name;
    s.language = base::GetCurrentLanguageId();
    return s;
}

// Lists stored profiles with their display names in the current language, marking the one whose id
// matches the current profile.
std::vector<control::ProfileEntry> ProgramControl::Profiles() const
{
    std::vector<store::ProfileData> stored;
    m_softKeys.Store().GetProfiles(stored);
    const int language = base::GetCurrentLanguageId();
    const std::wstring stem = base::GetLanguageText(kProfileStemText);
    const int current = m_window.State().ProfileId();
    std::vector<control::ProfileEntry> out;
    for (const store::ProfileData& p : stored)
        out.push_back({p.profile, base::GetProfileDisplayName(p.name, language, stem), p.profile == current});
    return out;
}

// Each profile by its name as shown and as stored (they differ for default names of another language).
std::vector<std::pair<int, std::wstring>> ProgramControl::ProfileNames() const
{
    std::vector<store::ProfileData> stored;
    m_softKeys.Store().GetProfiles(stored);
    std::vector<std::pair<int, std::wstring>> names;
    // Shown names come first, then stored names, so each profile id appears twice and a reference
    // can match either name.
    for (const control::ProfileEntry& p : Profiles())
        names.emplace_back(p.id, p.name);
    for (const store::ProfileData& p : stored)
        names.emplace_back(p.profile, p.name);
    return names;
}

// A refusal answers with an empty list.
void ProgramControl::ListProfiles(Reply<std::vector<control::ProfileEntry>> reply)
{
    OnWindow([this, reply] { reply(Outcome::Done(), Profiles()); }, [reply](const Outcome& o) { reply(o, {}); });
}

// Finds the profile by reference and switches the key page to it. An unmatched reference, a page
// not yet loaded and a failed switch are all answered as NotFound.
void ProgramControl::ActivateProfile(std::wstring reference, Reply<int> reply)
{
    OnWindow([this, reference, reply] {
        const auto id = control::FindByReference(reference, ProfileNames());
        keys::KeyPage* page = m_keyPage.Page();
        if (!id || !page || !page->SwitchProfile(*id))
            return reply(NotFound(L"profile", reference), 0);
        LogUi("remote profile " + std::to_string(*id));
        reply(Outcome::Done(), *id);
    }, [reply](const Outcome& o) { reply(o, 0); });
}

// Checks in order: profile list loaded, below kMaxProfiles, name acceptable to CheckProfileName
// against both names of every profile. Then it stores the profile and answers with its new id.
void ProgramControl::CreateProfile(std::wstring name, Reply<int> reply)
{
    OnWindow([this, name, reply] {
        keys::KeyPage* page = m_keyPage.Page();
        profiles::ProfileManager* profiles = page ? page->Profiles() : nullptr;
        if (!profiles)
            return reply(Refused(Failure::Busy, L"the profile list is not loaded yet"), 0);
        if (profiles->ProfileCount() >= control::kMaxProfiles)
            return reply(Refused(Failure::LimitReached, L"200 profiles are kept already; delete one first"), 0);
        std::vector<std::wstring> others;
        for (const auto& [id, n] : ProfileNames())
            others.push_back(n);
        if (Outcome o = control::CheckProfileName(name, others); !o.Ok())
            return reply(o, 0);
        // An id of 0 or less means the store refused the new profile.
        const int id = profiles->AddNamedProfile(name);
        if (id <= 0)
            return reply(Refused(Failure::Busy, L"the profile could not be stored"), 0);
        reply(Outcome::Done(), id);
    }, [reply](const Outcome& o) { reply(o, 0); });
}

void ProgramControl::RenameProfile(std::wstring reference, std::wstring name, Finished reply)
{
    OnWindow([this, reference, name, reply] {
        keys::KeyPage* page = m_keyPage.Page();
        profiles::ProfileManager* profiles = page ? page->Profiles() : nullptr;
        const auto names = ProfileNames();
        const auto id = control::FindByReference(reference, names);
        if (!id || !profiles)
            return reply(NotFound(L"profile", reference));
        // The profile's own names are left out of the comparison, so it is never compared against
        // itself.
        std::vector<std::wstring> others;
        for (const auto& [otherId, n] : names)
            if (otherId != *id)
                others.push_back(n);
        if (Outcome o = control::CheckProfileName(name, others); !o.Ok())
            return reply(o);
        if (!profiles->RenameProfileTo(*id, name))
            return reply(Refused(Failure::Busy, L"the profile could not be stored"));
        // Only a rename of the current profile is sent as an event.
        if (*id == m_window.State().ProfileId())
            if (control::Events* events = m_events)
                events->ProfileChanged(*id, name);
        reply(Outcome::Done());
    }, reply);
}

// Refuses when one profile is left, so the list never becomes empty.
void ProgramControl::DeleteProfile(std::wstring reference, Finished reply)
{
    OnWindow([this, reference, reply] {
        keys::KeyPage* page = m_keyPage.Page();
        profiles::ProfileManager* profiles = page ? page->Profiles() : nullptr;
        const auto id = control::FindByReference(reference, ProfileNames());
        if (!id || !profiles)
            return reply(NotFound(L"profile", reference));
        if (profiles->ProfileCount() <= 1)
            return reply(Refused(Failure::InvalidArgument, L"the last profile cannot be deleted"));
        // Removing the current profile may switch to another; comparing the ids before and after
        // catches that switch.
        const int before = m_window.State().ProfileId();
        if (!profiles->RemoveProfile(*id))
            return reply(Refused(Failure::Busy, L"the profile could not be deleted"));
        const int now = m_window.State().ProfileId();
        // OnKeyTable sees a new id here and sends ProfileChanged with the new profile's shown
        // name.
        if (now != before)
            OnKeyTable(now);
        reply(Outcome::Done());
    }, reply);
}

// Exports under the profile's shown name; the file need not exist yet, but its path must be
// absolute.
void ProgramControl::ExportProfile(std::wstring reference, std::wstring path, Finished reply)
{
    OnWindow([this, reference, path, reply] {
        const auto id = control::FindByReference(reference, ProfileNames());
        if (!id)
            return reply(NotFound(L"profile", reference));
        if (Outcome o = CheckPath(path, false); !o.Ok())
            return reply(o);
        // If the id is somehow missing from Profiles, the name stays empty.
        std::wstring name;
        for (const control::ProfileEntry& p : Profiles())
            if (p.id == *id)
                name = p.name;
        if (!profiles::ExportProfile(m_softKeys.Store(), *id, name, path))
            return reply(Refused(Failure::InvalidArgument, L"cannot write " + path));
        reply(Outcome::Done());
    }, reply);
}

// The limit check runs after the path check, so a missing file is reported before a full list.
void ProgramControl::ImportProfile(std::wstring path, Reply<int> reply)
{
    OnWindow([this, path, reply] {
        keys::KeyPage* page = m_keyPage.Page();
        profiles::ProfileManager* profiles = page ? page->Profiles() : nullptr;
        if (!profiles)
            return reply(Refused(Failure::Busy, L"the profile list is not loaded yet"), 0);
        if (Outcome o = CheckPath(path, true); !o.Ok())
            return reply(o, 0);
        if (profiles->ProfileCount() >= control::kMaxProfiles)
            return reply(Refused(Failure::LimitReached, L"200 profiles are kept already; delete one first"), 0);
        // Maps each layout key code to its name, for the import to use.
        profiles::ModelKeys keys;
        for (const devicedesc::LayoutKey& k : m_lightingPage.PageLayout().keys)
            keys[k.code] = k.name;
        // No one is asked here: keys that would start a program, open an address or type a text
        // stay out of a file another program imports.
        const profiles::ProfileImport result = profiles::ImportProfile(m_softKeys.Store(), path, keys);
        if (Outcome o = ImportRefusal(result.status, L"profile"); !o.Ok())
            return reply(o, 0);
        // Reloads the macros page before the profile is added, since the import stored the
        // profile's macros too.
        m_window.ReloadPage(kMacrosPage); // the profile's macros came with it
        // The imported profile joins the profile list under the name and id the import returned.
        profiles->AddImportedProfile(result.name, result.profileId);
        reply(Outcome::Done(), result.profileId);
    }, [reply](const Outcome& o) { reply(o, 0); });
}

// Each macro is listed with its id, name and stored action count.
void ProgramControl::ListMacros(Reply<std::vector<control::MacroEntry>> reply)
{
    OnWindow([this, reply] {
        std::vector<store::MacroData> macros;
        m_softKeys.Store().GetMacros(macros);
        std::vector<control::MacroEntry> out;
        for (const store::MacroData& m : macros)
            out.push_back({m.macro_id, m.name, m_softKeys.Store().CountMacroActions(m.macro_id)});
        reply(Outcome::Done(), std::move(out));
    }, [reply](const Outcome& o) { reply(o, {}); });
}

namespace {
// Matches a macro reference against the stored macro names and ids. Nothing is returned when none
// matches.
std::optional<int> FindMacro(store::DataStore& store, const std::wstring& reference)
{
    std::vector<store::MacroData> macros;
    store.GetMacros(macros);
    std::vector<std::pair<int, std::wstring>> names;
    for (const store::MacroData& m : macros)
        names.emplace_back(m.macro_id, m.name);
    return control::FindByReference(reference, names);
}
} // namespace

void ProgramControl::ExportMacro(std::wstring reference, std::wstring path, Finished reply)
{
    OnWindow([this, reference, path, reply] {
        const auto id = FindMacro(m_softKeys.Store(), reference);
        if (!id)
            return reply(NotFound(L"macro", reference));
        if (Outcome o = CheckPath(path, false); !o.Ok())
            return reply(o);
        if (!profiles::ExportMacro(m_softKeys.Store(), *id, path))
            return reply(Refused(Failure::InvalidArgument, L"cannot write " + path));
        reply(Outcome::Done());
    }, reply);
}

// On success the macros page is reloaded and the answer carries the new macro's id.
void ProgramControl::ImportMacro(std::wstring path, Reply<int> reply)
{
    OnWindow([this, path, reply] {
        if (Outcome o = CheckPath(path, true); !o.Ok())
            return reply(o, 0);
        const profiles::MacroImport result = profiles::ImportMacro(m_softKeys.Store(), path);
        if (Outcome o = ImportRefusal(result.status, L"macro"); !o.Ok())
            return reply(o, 0);
        m_window.ReloadPage(kMacrosPage);
        reply(Outcome::Done(), result.macro.id);
    }, [reply](const Outcome& o) { reply(o, 0); });
}

// Only queues the macro on the session; a Done answer does not mean it has been played.
void ProgramControl::PlayMacro(std::wstring reference, Finished reply)
{
    OnWindow([this, reference, reply] {
        const auto id = FindMacro(m_softKeys.Store(), reference);
        if (!id)
            return reply(NotFound(L"macro", reference));
        // Session() is non-null here, because OnWindow refuses when there is none.
        m_window.Session()->QueueMacro(*id);
        reply(Outcome::Done());
    }, reply);
}

// True only for device types 200 to 299 inclusive; the value is passed to ApplyLightingSettings
// and SettingsOf.
bool ProgramControl::FamilyB() const
{
    const int type = m_window.State().DeviceType();
    return type >= 200 && type <= 299;
}

// Loads the English texts 400 to 499 from section KB.DIALOG once, under m_namesLock, and skips
// empty ones. If the file fails to load, the map stays empty and the load is tried again on the
// next call.
std::wstring ProgramControl::EnglishModeName(int nameText) const
{
    std::lock_guard lock(m_namesLock);
    if (m_englishNames.empty()) {
        platform::IniFile english;
        if (english.Load(platform::ToUtf8(base::GetLanguageFilePath(kEnglish))))
            for (int text = 400; text < 500; ++text)
                if (std::wstring name = english.Get(L"KB.DIALOG", std::to_wstring(text)); !name.empty())
                    m_englishNames[text] = name;
    }
    // Unknown text numbers give an empty name, which makes Modes fall back to a numbered key.
    const auto found = m_englishNames.find(nameText);
    return found != m_englishNames.end() ? found->second : std::wstring();
}

// Describes each stored lighting mode of kLightProfile with the layout's brightness and speed
// limits. It names each mode in the current language and keys it by its English name.
std::vector<LightingModeEntry> ProgramControl::Modes() const
{
    std::vector<store::LightData> rows;
    m_window.Session()->Store().GetLights(kLightProfile, rows);
    const devicedesc::DeviceLayout& layout = m_lightingPage.PageLayout();
    std::vector<LightingModeEntry> modes;
    for (const store::LightData& row : rows) {
        LightingModeEntry m = control::DescribeMode(row, layout.brightnessMax, layout.speedMax);
        // The row's name holds a language text number as text; a non-numeric name parses as 0.
        const int text = int(std::wcstol(row.name.c_str(), nullptr, 10));
        m.name = base::GetLanguageText(text);
        m.key = control::ModeKey(EnglishModeName(text));
        // Example: mode 7 with no usable English name gets the key "mode-7".
        if (m.key.empty())
            m.key = "mode-" + std::to_string(row.mode);
        modes.push_back(std::move(m));
    }
    return modes;
}

void ProgramControl::ListLightingModes(Reply<std::vector<LightingModeEntry>> reply)
{
    OnWindow([this, reply] { reply(Outcome::Done(), Modes()); }, [reply](const Outcome& o) { reply(o, {}); });
}

// Selects the mode on the lighting page and queues one lighting upload. An unshowable mode is
// refused as NotFound.
Outcome ProgramControl::ShowAndSend(const LightingModeEntry& mode, bool modeChanged)
{
    if (!m_lightingPage.ShowMode(mode.mode))
        return Refused(Failure::NotFound, L"the keyboard does not offer mode " + std::to_wstring(mode.mode) + L" now");
    DeviceSession* session = m_window.Session();
    store::LightData row;
    session->Store().GetLight(kLightProfile, mode.mode, row);
    // A mode driven by music or the screen is only shown; nothing is requested or uploaded.
    if (row.config_func & (Func::Music | Func::Screen))
        return Outcome::Done(); // it follows sound or the screen; nothing is uploaded
    // The mode is requested only when the mode itself changed, not when only its settings did.
    if (modeChanged)
        session->RequestLightingMode();
    control::QueueUploadOnce(session->Queues(), device::Task::UploadLighting);
    return Outcome::Done();
}

// Resolves the mode by key or shown name, applies the settings to its stored row, stores the row
// only if it changed, and shows and sends it. A LightingChanged event follows success.
void ProgramControl::SetLighting(std::wstring reference, control::LightingSettings settings, Finished reply)
{
    OnWindow([this, reference, settings, reply] {
        lighting::LightModeEditor* editor = m_lightingPage.Editor();
        if (!m_window.State().KeyboardConnected() || !editor)
            return reply(NoKeyboard());
        const std::vector<LightingModeEntry> modes = Modes();
        // Each mode is entered twice, under its key converted from UTF-8 and under its shown name,
        // so either reference finds it.
        std::vector<std::pair<int, std::wstring>> names;
        for (const LightingModeEntry& m : modes) {
            names.emplace_back(m.mode, platform::FromUtf8(m.key));
            names.emplace_back(m.mode, m.name);
        }
        const auto mode = control::FindByReference(reference, names);
        if (!mode)
            return reply(NotFound(L"lighting mode", reference));
        // The found mode came from `modes`, so the search cannot miss.
        const LightingModeEntry& entry = *std::find_if(modes.begin(), modes.end(), [&](auto& m) { return m.mode == *mode; });
        DeviceSession* session = m_window.Session();
        store::LightData row;
        if (!session->Store().GetLight(kLightProfile, *mode, row))
            return reply(NotFound(L"lighting mode", reference));
        // The copy lets the store write be skipped when the settings leave all six compared fields
        // as they were.
        const store::LightData before = row;
        if (Outcome o = control::ApplyLightingSettings(settings, entry, FamilyB(), row); !o.Ok())
            return reply(o);
        if (!(row.brightness == before.brightness && row.speed == before.speed && row.direction == before.direction &&
              row.colorful == before.colorful && row.colorindex == before.colorindex &&
              row.color_value == before.color_value) &&
            !session->Store().UpdateLight(kLightProfile, *mode, row))
            return reply(Refused(Failure::Busy, L"the lighting could not be stored"));
        // Compared before ShowAndSend switches the page, so it still shows whether the mode is
        // new.
        const bool modeChanged = editor->ActiveMode() != *mode;
        if (Outcome o = ShowAndSend(entry, modeChanged); !o.Ok())
            return reply(o);
        LogUi("remote lighting " + entry.key);
        if (control::Events* events = m_events)
            events->LightingChanged(entry.key);
        reply(Outcome::Done());
    }, reply);
}

// Answers with the editor's current mode key and settings. If the current row matches no listed
// mode, an empty state is answered as Done.
void ProgramControl::GetLighting(Reply<control::LightingState> reply)
{
    OnWindow([this, reply] {
        lighting::LightModeEditor* editor = m_lightingPage.Editor();
        control::LightingState state;
        store::LightData row;
        if (!editor || !editor->Current(row))
            return reply(Refused(Failure::NotFound, L"no lighting mode is current"), state);
        for (const LightingModeEntry& m : Modes())
            if (m.mode == row.mode) {
                state.modeKey = m.key;
                state.settings = control::SettingsOf(row, m, FamilyB());
            }
        reply(Outcome::Done(), state);
    }, [reply](const Outcome& o) { reply(o, {}); });
}

// Lists every layout key with its index, code, name, row and column.
void ProgramControl::ListKeys(Reply<std::vector<control::KeyEntry>> reply)
{
    OnWindow([this, reply] {
        std::vector<control::KeyEntry> keys;
        for (const devicedesc::LayoutKey& k : m_lightingPage.PageLayout().keys)
            keys.push_back({k.keyIndex, k.code, k.name, k.row, k.col});
        reply(Outcome::Done(), std::move(keys));
    }, [reply](const Outcome& o) { reply(o, {}); });
}

// Validates every index and colour before writing anything, so a bad entry leaves the store
// untouched. Then it writes one row per layout key into the custom light of kLightProfile, shows
// the first per-key mode and queues the colour upload.
Outcome ProgramControl::SetColours(const std::map<int, std::uint32_t>& byIndex, bool allKeys, std::uint32_t all)
{
    lighting::LightModeEditor* editor = m_lightingPage.Editor();
    if (!m_window.State().KeyboardConnected() || !editor)
        return NoKeyboard();
    const std::vector<LightingModeEntry> modes = Modes();
    const auto perKey = std::find_if(modes.begin(), modes.end(), [](const LightingModeEntry& m) { return m.perKey; });
    if (perKey == modes.end())
        return Refused(Failure::NotFound, L"this keyboard has no per-key lighting");
    // Colours are 24-bit RGB: 0x000000 to 0xFFFFFF.
    if (allKeys && all > 0xFFFFFF)
        return Refused(Failure::InvalidArgument, L"a colour is 0x000000 to 0xFFFFFF");
    const std::vector<devicedesc::LayoutKey>& keys = m_lightingPage.PageLayout().keys;
    std::map<int, int> codeOfIndex;
    for (const devicedesc::LayoutKey& k : keys)
        codeOfIndex[k.keyIndex] = k.code;
    for (const auto& [index, colour] : byIndex) {
        if (!codeOfIndex.count(index))
            return Refused(Failure::NotFound, L"no key with index " + std::to_wstring(index));
        if (colour > 0xFFFFFF)
            return Refused(Failure::InvalidArgument, L"a colour is 0x000000 to 0xFFFFFF");
    }
    DeviceSession* session = m_window.Session();
    std::vector<store::KeyLightData> stored;
    // Existing colours are kept for keys not named in the request.
    session->Store().GetKeyLights(store::DataStore::kCustomLightId, stored);
    std::map<int, int> colourOfCode;
    for (const store::KeyLightData& r : stored)
        colourOfCode[r.key_code] = r.key_rgb;
    std::vector<store::KeyLightData> rows;
    for (const devicedesc::LayoutKey& k : keys) {
        // Precedence: stored colour (0 if none), then `all` when allKeys, then the colour given
        // for that key index. Example: index 5 given 0xFF0000 with allKeys false gets
        // ToColorref(0xFF0000), and the other keys keep their stored colours.
        int colour = colourOfCode.count(k.code) ? colourOfCode[k.code] : 0;
        if (allKeys)
            colour = int(control::ToColorref(all));
        if (const auto given = byIndex.find(k.keyIndex); given != byIndex.end())
            colour = int(control::ToColorref(given->second));
        rows.push_back({0, kLightProfile, store::DataStore::kCustomLightId, k.code, colour});
    }
    if (!session->Store().ReplaceKeyLights(rows))
        return Refused(Failure::Busy, L"the colours could not be stored");
    // The lighting upload comes from ShowAndSend, and the colour upload is queued after it.
    if (Outcome o = ShowAndSend(*perKey, editor->ActiveMode() != perKey->mode); !o.Ok())
        return o;
    control::QueueUploadOnce(session->Queues(), device::Task::UploadColours);
    if (control::Events* events = m_events)
        events->LightingChanged(perKey->key);
    return Outcome::Done();
}

void ProgramControl::SetKeyColours(std::vector<control::KeyColour> colours, Finished reply)
{
    OnWindow([this, colours, reply] {
        std::map<int, std::uint32_t> byIndex;
        // If an index is given twice, the later colour wins.
        for (const control::KeyColour& c : colours)
            byIndex[c.index] = c.colour;
        reply(SetColours(byIndex, false, 0));
    }, reply);
}

// An empty map with allKeys set paints every layout key `colour`.
void ProgramControl::SetAllKeys(std::uint32_t colour, Finished reply)
{
    OnWindow([this, colour, reply] { reply(SetColours({}, true, colour)); }, reply);
}

// Reads the current profile's normal-layer record for a key in the layout. No record means
// "default"; an unrecognised type means "other". The name comes from the record's description only
// when a record exists.
void ProgramControl::GetKeyAssignment(int usage, Reply<control::KeyAssignmentState> reply)
{
    OnWindow([this, usage, reply] {
        const auto& keys = m_lightingPage.PageLayout().keys;
        if (std::none_of(keys.begin(), keys.end(), [&](const devicedesc::LayoutKey& k) { return k.code == usage; }))
            return reply(NotFound(L"key with usage", std::to_wstring(usage)), {});
        control::KeyAssignmentState state;
        store::KeyMacroData record;
        if (!m_softKeys.Store().GetKeyAssignment(m_window.State().ProfileId(), keycodes::kNormalLayer, usage, record)) {
            state.kind = "default";
        } else {
            switch (record.macro_type) {
            case KeyKind::Disabled: state.kind = "disabled"; break;
            case KeyKind::Key: state.kind = "key"; state.usage = record.macro_value; break;
            case KeyKind::Macro: state.kind = "macro"; state.macro = record.macro_value; break;
            default: state.kind = "other"; break;
            }
            state.name = record.macro_desc;
        }
        reply(Outcome::Done(), state);
    }, [reply](const Outcome& o) { reply(o, {}); });
}

// Checks the page, the key and the request kind before building a record, so any refusal leaves
// the assignment unchanged. The record is applied to the current profile.
void ProgramControl::AssignKey(int usage, control::KeyAssignmentRequest request, Finished reply)
{
    OnWindow([this, usage, request, reply] {
        keys::KeyPage* page = m_keyPage.Page();
        keys::KeyAssignments* assignments = page ? page->Assignments() : nullptr;
        if (!assignments)
            return reply(Refused(Failure::Busy, L"the key page is not loaded yet"));
        const auto& keys = m_lightingPage.PageLayout().keys;
        if (std::none_of(keys.begin(), keys.end(), [&](const devicedesc::LayoutKey& k) { return k.code == usage; }))
            return reply(NotFound(L"key with usage", std::to_wstring(usage)));
        // This key code is refused even though it is in the layout.
        if (usage == keycodes::kUnassignableKeyCode)
            return reply(Refused(Failure::InvalidArgument, L"this key cannot be given a function"));
        store::KeyMacroData record;
        if (request.kind == "default") {
            record.macro_type = KeyKind::Default;
        } else if (request.kind == "disabled") {
            record.macro_type = KeyKind::Disabled;
            // A disabled key is stored with value 1 and language text 202 as its description.
            record.macro_value = 1;
            record.macro_desc = base::GetLanguageText(202);
        } else if (request.kind == "key") {
            // A target usage outside 4 to 249, or equal to the unassignable code, is refused.
            if (!request.usage || *request.usage < 4 || *request.usage > 249 || *request.usage == keycodes::kUnassignableKeyCode)
                return reply(Refused(Failure::InvalidArgument, L"kind key needs a usage from 4 to 249"));
            record.macro_type = KeyKind::Key;
            record.macro_value = *request.usage;
            record.macro_desc = keycodes::GetCustomKeyDialogKeyName(*request.usage);
        } else if (request.kind == "macro") {
            // A missing macro reference is reported as NotFound with an empty reference.
            const auto id = request.macro ? FindMacro(m_softKeys.Store(), *request.macro) : std::nullopt;
            if (!id)
                return reply(NotFound(L"macro", request.macro.value_or(L"")));
            record.macro_type = KeyKind::Macro;
            record.macro_value = *id;
            store::MacroData macro;
            m_softKeys.Store().GetMacro(*id, macro);
            record.macro_desc = macro.name;
        } else {
            return reply(Refused(Failure::InvalidArgument, L"kind must be default, disabled, key or macro"));
        }
        assignments->ApplyKeyAssignment(record, m_window.State().ProfileId(), usage);
        reply(Outcome::Done());
    }, reply);
}

// Raises the main window on the UI thread.
void ProgramControl::Show(Finished reply)
{
    OnWindow([this, reply] {
        m_window.Raise();
        reply(Outcome::Done());
    }, reply);
}

// Runs the window's exit routine on the UI thread, after the reply.
void ProgramControl::Quit(Finished reply)
{
    OnWindow([this, reply] {
        reply(Outcome::Done()); // the answer leaves before the bus goes
        m_window.RunExitRoutine();
    }, reply);
}

// Needs both SDK callbacks. "status" only reads; "on" and "off" call set, and its error text is
// returned on failure. Success answers with the status string.
void ProgramControl::SdkServer(std::string action, Reply<std::string> reply)
{
    OnWindow([this, action, reply] {
        if (!m_sdk.set || !m_sdk.status)
            return reply(Refused(Failure::NotFound, L"this program has no lighting SDK server"), {});
        if (action != "on" && action != "off" && action != "status")
            return reply(Refused(Failure::InvalidArgument, L"the action is on, off or status"), {});
        std::string error;
        if (action != "status" && !m_sdk.set(action == "on", error))
            return reply(Refused(Failure::InvalidArgument,
                             L"the lighting SDK server cannot listen: " + platform::FromUtf8(error)), {});
        reply(Outcome::Done(), m_sdk.status());
    }, [reply](const Outcome& o) { reply(o, {}); });
}

// m_lastProfile is updated even without listeners, so the next comparison is right. Example: last
// 3, report 3 gives AssignmentsChanged(3); a report of 4 gives ProfileChanged(4, name of profile
// 4).
void ProgramControl::OnKeyTable(int profile)
{
    // Read once into a local so the check and the call use the same pointer.
    control::Events* events = m_events;
    const bool changed = profile != m_lastProfile;
    m_lastProfile = profile;
    if (!events)
        return;
    if (!changed) {
        events->AssignmentsChanged(profile);
        return;
    }
    std::wstring name;
    for (const control::ProfileEntry& p : Profiles())
        if (p.id == profile)
            name = p.name;
    events->ProfileChanged(profile, name);
}

// Called from Attach and from the session's listener. The atomic exchange drops repeats, so two
// reports of connected in a row give one event.
void ProgramControl::OnConnection(bool connected)
{
    const int now = connected ? 1 : 0;
    if (m_lastConnected.exchange(now) == now)
        return;
    if (control::Events* events = m_events)
        events->ConnectionChanged(connected, m_window.State().ConnectionMode());
}

// Sends the active mode's key when the lighting page reports a change; nothing is sent without an
// editor or a matching mode.
void ProgramControl::TellLighting()
{
    lighting::LightModeEditor* editor = m_lightingPage.Editor();
    if (!editor)
        return;
    for (const LightingModeEntry& m : Modes())
        if (m.mode == editor->ActiveMode())
            if (control::Events* events = m_events)
                events->LightingChanged(m.key);
}

} // namespace keystead::shell
