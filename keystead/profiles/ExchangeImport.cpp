#include "profiles/ExchangeImport.h"

#include "keycodes/KeyFunction.h"
#include "macros/MacroModel.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/TextCodec.h"
#include "profiles/ExchangeFiles.h"
#include "store/DataStore.h"
#include "store/StoreTransaction.h"
#include "xml/XmlDocument.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

using keystead::macros::kMaxPlayTimes;
using keystead::macros::kMinPlayTimes;
using keystead::store::DataStore;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;
using keystead::store::ProfileData;
using keystead::store::StoreTransaction;

namespace KeyKind = keystead::keycodes::KeyKind;

namespace keystead::profiles {

using keystead::xml::XmlDocument;

// A file is read whole into memory first, within the limits, and only then written, in one
// transaction; so a refused file costs no store work and a failed one leaves nothing behind.

namespace {

// The macro editor accepts five digits of delay.
constexpr int kMaxImportedDelayMs = 99999;

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// Control characters would break list rows and tips; a name or label longer than the pages
// show is cut (a 30 MiB label would otherwise be read and drawn at every start).
std::wstring CleanText(std::wstring text, size_t limit)
{
    std::erase_if(text, [](wchar_t c) { return c < 0x20 || c == 0x7F; });
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

std::wstring CleanName(std::wstring text) { return CleanText(std::move(text), kMaxImportNameLength); }
std::wstring CleanLabel(std::wstring text) { return CleanText(std::move(text), kMaxImportLabelLength); }

struct MacroInFile {
    int fileId = 0;
    MacroData header;
    std::vector<MacroRecordData> events;
};

// A key item; for kinds 8 to 11 with the texts of the key data row it pointed at where it was
// written (its macro_value is that database's row id and means nothing here).
struct KeyInFile {
    KeyMacroData key;
    std::wstring dataDesc;
    std::wstring dataParam;
};

struct ProfileInFile {
    std::vector<MacroInFile> macros;
    std::vector<KeyInFile> keys;  // what storing every usable item in turn would leave, in that order
    int leftOut = 0;              // items this keyboard could not carry out
};

// The item children of the current level as macro events; false when there are too many.
bool ReadEvents(XmlDocument& doc, std::vector<MacroRecordData>& events)
{
    while (doc.FindElem(L"item")) {
        if (events.size() >= static_cast<size_t>(kMaxImportMacroEvents))
            return false;
        MacroRecordData e;
        e.record_index = static_cast<int>(events.size());
        e.desc = CleanLabel(doc.GetAttrib(L"desc"));
        e.type = doc.GetAttribInt(L"type");
        e.value = doc.GetAttribInt(L"value");
        e.delay_time = Clamp(doc.GetAttribInt(L"delay_time"), 0, kMaxImportedDelayMs);
        events.push_back(std::move(e));
    }
    return true;
}

MacroData HeaderFromFile(const XmlDocument& doc, std::wstring name)
{
    MacroData m;
    m.name = std::move(name);
    m.play_times = Clamp(doc.GetAttribInt(L"times"), kMinPlayTimes, kMaxPlayTimes);
    m.delay_type = doc.GetAttribInt(L"type");
    m.delay_time = Clamp(doc.GetAttribInt(L"delaytime"), 0, kMaxImportedDelayMs);
    return m;
}

// Events of the macroitems element that follows at the current level, if there is one.
bool ReadMacroItems(XmlDocument& doc, std::vector<MacroRecordData>& events)
{
    if (!doc.FindElem(L"macroitems"))
        return true;
    doc.IntoElem();
    const bool fits = ReadEvents(doc, events);
    doc.OutOfElem();
    return fits;
}

// A key data text longer than the custom key dialog accepts is refused, not cut: a cut path or
// text would do something else than its writer meant.
bool ReadKeyDataText(const XmlDocument& doc, std::wstring_view name, int kind, std::wstring& text)
{
    text = doc.GetAttrib(name);
    if (text.size() > keystead::keycodes::KeyDataLimit(kind))
        return false;
    text = CleanText(std::move(text), keystead::keycodes::KeyDataLimit(kind));
    return true;
}

// Whether the item carries what a key data row of its kind needs: a launch needs its path, an
// address or a text itself, a profile switch the profile's name.
bool ReadKeyData(const XmlDocument& doc, KeyInFile& item)
{
    const int kind = item.key.macro_type;
    if (!ReadKeyDataText(doc, L"data_desc", kind, item.dataDesc) || !ReadKeyDataText(doc, L"data_param", kind, item.dataParam))
        return false;
    return !(kind == KeyKind::Launch ? item.dataParam : item.dataDesc).empty();
}

// Whether the software key execution can carry the assignment out: the kinds the key page
// makes, with values from their tables (a key item's other numbers are 0 for every kind; a
// macro must be one of the file's, whose ids it is written with). Anything else would hold
// its key back and do nothing.
bool CarriedOut(const KeyMacroData& k, const std::set<int>& fileMacros)
{
    if (k.macro_value2 != 0 || k.macro_value3 != 0)
        return false;
    switch (k.macro_type) {
    case KeyKind::Disabled:
        return k.macro_value == 1;
    case KeyKind::Key:
        return k.macro_value > 0 && k.macro_value <= keystead::keycodes::kLastConsumerCode;
    case KeyKind::Macro:
        return fileMacros.count(k.macro_value) > 0;
    case KeyKind::Mouse:
        return keystead::keycodes::MouseButtonBit(k.macro_value) >= 0;
    case KeyKind::Shortcut:
        return !keystead::keycodes::SystemShortcut(k.macro_value).empty();
    case KeyKind::Launch:
    case KeyKind::WebAddress:
    case KeyKind::TypeText:
    case KeyKind::SwitchProfile:
        return true;  // the value names a row of the writer's database and is replaced
    default:
        return false;
    }
}

// The item at the cursor; nothing when this keyboard could not carry it out.
std::optional<KeyInFile> KeyFromFile(const XmlDocument& doc, const ModelKeys& keys, const std::set<int>& fileMacros)
{
    KeyInFile item;
    KeyMacroData& k = item.key;
    k.fn_layer = doc.GetAttribInt(L"fn_layer");
    k.key_code = doc.GetAttribInt(L"key_code");
    k.layout_value = doc.GetAttribInt(L"layout_value");
    k.layout_desc = CleanLabel(doc.GetAttrib(L"layout_desc"));
    k.macro_type = doc.GetAttribInt(L"macro_type");
    k.macro_value = doc.GetAttribInt(L"macro_value");
    k.macro_value2 = doc.GetAttribInt(L"macro_value2");
    k.macro_value3 = doc.GetAttribInt(L"macro_value3");
    k.macro_desc = CleanLabel(doc.GetAttrib(L"macro_desc"));
    const bool onKey = k.fn_layer == keystead::keycodes::kNormalLayer && k.key_code > 0 && k.key_code != keystead::keycodes::kUnassignableKeyCode
        && keys.count(k.key_code) > 0;
    if (!onKey || !CarriedOut(k, fileMacros))
        return std::nullopt;
    if (keystead::keycodes::HasKeyDataRow(k.macro_type) && !ReadKeyData(doc, item))
        return std::nullopt;
    return item;
}

// Each save replaces the key's row, so only the last item of a key decides what is stored, and
// its row comes after the rows of keys whose last item came earlier.
std::vector<KeyInFile> LastItemOfEachKey(std::vector<KeyInFile> items)
{
    std::map<int, size_t> last;  // key_code -> index
    for (size_t i = 0; i < items.size(); ++i)
        last[items[i].key.key_code] = i;
    std::vector<size_t> kept;
    for (const auto& entry : last)
        kept.push_back(entry.second);
    std::sort(kept.begin(), kept.end());
    std::vector<KeyInFile> keys;
    for (size_t i : kept)
        keys.push_back(std::move(items[i]));
    return keys;
}

ImportStatus ReadProfileFile(XmlDocument& doc, const ModelKeys& keys, ProfileInFile& file)
{
    if (!doc.FindElem(L"profile"))
        return ImportStatus::NotAnExchangeFile;
    doc.IntoElem();
    std::set<int> fileMacros;
    while (doc.FindElem(L"macroinfo")) {
        if (file.macros.size() >= static_cast<size_t>(kMaxImportMacros))
            return ImportStatus::TooLarge;
        MacroInFile& m = file.macros.emplace_back();
        m.fileId = doc.GetAttribInt(L"macro_id");
        fileMacros.insert(m.fileId);
        m.header = HeaderFromFile(doc, CleanName(doc.GetAttrib(L"name")));
        doc.IntoElem();
        const bool fits = ReadMacroItems(doc, m.events);
        doc.OutOfElem();
        if (!fits)
            return ImportStatus::TooLarge;
    }
    // keyitems is looked for after profileinfo, when there is one.
    doc.ResetPos();
    doc.FindElem(L"profileinfo");
    if (doc.FindElem(L"keyitems")) {
        doc.IntoElem();
        std::vector<KeyInFile> items;
        for (int count = 0; doc.FindElem(L"item"); ++count) {
            if (count >= kMaxImportKeyItems)
                return ImportStatus::TooLarge;
            if (std::optional<KeyInFile> item = KeyFromFile(doc, keys, fileMacros))
                items.push_back(std::move(*item));
            else
                ++file.leftOut;
        }
        file.keys = LastItemOfEachKey(std::move(items));
    }
    return ImportStatus::Imported;
}

bool IsActive(int kind) { return kind == KeyKind::Launch || kind == KeyKind::WebAddress || kind == KeyKind::TypeText; }

// The keys that would start a program, open an address or type a text, in file order.
std::vector<ActiveKey> ActiveKeys(const ProfileInFile& file)
{
    std::vector<ActiveKey> active;
    for (const KeyInFile& item : file.keys)
        if (IsActive(item.key.macro_type))
            active.push_back({item.key.key_code, item.key.macro_type,
                              item.key.macro_type == KeyKind::Launch ? item.dataParam : item.dataDesc});
    return active;
}

// Drops the active keys unless the question agrees to them; returns how many went.
int DropActiveKeysUnlessAgreed(ProfileInFile& file, const ActiveKeyQuestion& question)
{
    const std::vector<ActiveKey> active = ActiveKeys(file);
    if (active.empty() || (question && question(active)))
        return 0;
    std::erase_if(file.keys, [](const KeyInFile& item) { return IsActive(item.key.macro_type); });
    return static_cast<int>(active.size());
}

// A save that should leave a row and did not is a failure; key code 0 and an assignment of
// nothing (both values 0) store no row by design.
bool SaveKey(DataStore& store, const KeyMacroData& k)
{
    const bool leavesRow = k.key_code != 0 && (k.macro_value != 0 || k.macro_value2 != 0);
    return store.SaveKeyAssignment(k) != 0 || !leavesRow;
}

int ProfileIdByName(DataStore& store, const std::wstring& name)
{
    std::vector<ProfileData> profiles;
    store.GetProfiles(profiles);
    for (const ProfileData& p : profiles)
        if (p.name == name)
            return p.profile;
    return 0;
}

// Points a key of kinds 8 to 11 at a new key data row of this database holding the item's texts;
// a profile switch at the profile of that name here. False when the row could not be added;
// `skip` when there is no such profile, so the key gets no row.
bool AddKeyDataRow(DataStore& store, KeyInFile& item, bool& skip)
{
    KeyMacroData& k = item.key;
    skip = false;
    if (k.macro_type == KeyKind::SwitchProfile) {
        const int profile = ProfileIdByName(store, item.dataDesc);
        skip = profile <= 0;
        if (skip)
            return true;
        item.dataParam = std::to_wstring(profile);
    }
    k.macro_value = store.AddKeyOtherData(item.dataDesc, item.dataParam, k.macro_type);
    return k.macro_value > 0;
}

// Macros first: one whose name exists already is not imported again, and its keys play the
// existing one. Then the profile and its keys, pointed at the macros' ids in this database.
bool StoreProfile(DataStore& store, ProfileInFile& file, ProfileImport& result)
{
    std::unordered_map<std::wstring, int> existing;
    {
        std::vector<MacroData> macros;
        store.GetMacros(macros);
        for (const MacroData& m : macros)
            existing.emplace(m.name, m.macro_id);
    }
    std::map<int, int> idMap;  // id in the file -> id in this database
    for (const MacroInFile& m : file.macros) {
        if (auto it = existing.find(m.header.name); it != existing.end()) {
            idMap[m.fileId] = it->second;
            continue;
        }
        const int id = store.AddMacroWithSettings(m.header);
        if (id <= 0 || !store.ReplaceMacroEvents(id, m.events))
            return false;
        idMap[m.fileId] = id;
        result.macros.push_back({m.header.name, id});
    }

    ProfileData profile;
    profile.name = result.name;
    result.profileId = store.AddProfile(profile);
    if (result.profileId <= 0)
        return false;
    for (KeyInFile& item : file.keys) {
        KeyMacroData& k = item.key;
        k.profile = result.profileId;
        if (k.macro_type == KeyKind::Macro)
            if (auto it = idMap.find(k.macro_value); it != idMap.end())
                k.macro_value = it->second;
        // Key code 0 stores no assignment, so it gets no key data row either.
        if (k.key_code != 0 && keystead::keycodes::HasKeyDataRow(k.macro_type)) {
            bool skip = false;
            if (!AddKeyDataRow(store, item, skip))
                return false;
            if (skip) {
                ++result.leftOut;
                continue;
            }
        }
        if (!SaveKey(store, k))
            return false;
    }
    return true;
}

ProfileImport ImportProfileDocument(DataStore& store, XmlDocument& doc, const std::wstring& fileName, const ModelKeys& keys,
                                    const ActiveKeyQuestion& question)
{
    ProfileImport result;
    ProfileInFile file;
    result.status = ReadProfileFile(doc, keys, file);
    if (result.status != ImportStatus::Imported)
        return result;
    result.name = CleanName(NameFromFileName(fileName));
    result.leftOut = file.leftOut;
    result.declined = DropActiveKeysUnlessAgreed(file, question);
    StoreTransaction transaction(store);
    if (!StoreProfile(store, file, result) || !transaction.Commit())
        return {ImportStatus::StoreFailed, {}, result.name, 0};
    return result;
}

MacroImport ImportMacroDocument(DataStore& store, XmlDocument& doc, const std::wstring& fileName)
{
    if (!doc.FindElem(L"macro"))
        return {};
    doc.IntoElem();
    doc.FindElem(L"macroinfo");
    const MacroData header = HeaderFromFile(doc, CleanName(NameFromFileName(fileName)));
    std::vector<MacroRecordData> events;
    if (!ReadMacroItems(doc, events))
        return {ImportStatus::TooLarge, {header.name, 0}};

    StoreTransaction transaction(store);
    const int id = store.AddMacroWithSettings(header);
    if (id <= 0 || !store.ReplaceMacroEvents(id, events) || !transaction.Commit())
        return {ImportStatus::StoreFailed, {header.name, 0}};
    return {ImportStatus::Imported, {header.name, id}};
}

// The file's text; a file over the size a document may have is too large, not unreadable.
ImportStatus ReadExchangeFile(const std::wstring& path, std::string& text)
{
    bool tooLarge = false;
    if (platform::ReadSmallFile(platform::ToUtf8(path), XmlDocument::kMaxFileSize, text, &tooLarge))
        return ImportStatus::Imported;
    return tooLarge ? ImportStatus::TooLarge : ImportStatus::NotAnExchangeFile;
}

} // namespace

ProfileImport ImportProfile(DataStore& store, const std::wstring& path, const ModelKeys& keys, const ActiveKeyQuestion& question)
{
    std::string text;
    if (const ImportStatus read = ReadExchangeFile(path, text); read != ImportStatus::Imported)
        return {read};
    return ImportProfileText(store, text, path, keys, question);
}

ProfileImport ImportProfileText(DataStore& store, std::string_view text, const std::wstring& fileName, const ModelKeys& keys,
                                const ActiveKeyQuestion& question)
{
    XmlDocument doc;
    if (!doc.LoadFromText(text))
        return {};
    return ImportProfileDocument(store, doc, fileName, keys, question);
}

MacroImport ImportMacro(DataStore& store, const std::wstring& path)
{
    std::string text;
    if (const ImportStatus read = ReadExchangeFile(path, text); read != ImportStatus::Imported)
        return {read};
    return ImportMacroText(store, text, path);
}

MacroImport ImportMacroText(DataStore& store, std::string_view text, const std::wstring& fileName)
{
    XmlDocument doc;
    if (!doc.LoadFromText(text))
        return {};
    return ImportMacroDocument(store, doc, fileName);
}

} // namespace keystead::profiles
