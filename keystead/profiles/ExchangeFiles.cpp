/*
 * Writes a profile or a single macro from the store as an XML document. A profile document holds a
 * profileinfo element with the name and a keyitems list of the normal layer's assignments. After
 * these comes one macroinfo element, with its events, for each key that plays a macro. The string
 * form and the save-to-path form share the same fill functions, so a built text and a saved file
 * hold the same document.
 */
#include "profiles/ExchangeFiles.h"

#include "keycodes/KeyFunction.h"
#include "store/DataStore.h"
#include "xml/XmlDocument.h"

#include <map>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::kNormalLayer;

namespace keystead::profiles {

using keystead::xml::XmlDocument;

namespace {

// Each document starts with this UTF-8 declaration and a CRLF.
const std::wstring kDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Adds one item element per event at the current level, in the vector's order, with no position
// attribute; a reader numbers them by their order.
void WriteEvents(XmlDocument& doc, const std::vector<MacroRecordData>& events)
{
    for (const MacroRecordData& e : events) {
        doc.AddElem(L"item");
        doc.SetAttrib(L"desc", e.desc);
        doc.SetAttrib(L"type", e.type);
        doc.SetAttrib(L"value", e.value);
        doc.SetAttrib(L"delay_time", e.delay_time);
    }
}

// A key of kinds 8 to 11 points at a key data row of this database; its row id means nothing
// elsewhere, so the row's texts travel with the item. Readers that look attributes up by name
// pass them over.
void WriteKeyData(XmlDocument& doc, DataStore& store, const KeyMacroData& k)
{
    std::wstring desc;
    std::wstring param;
    int type = 0;
    // A row whose type differs from the key's kind is treated like a missing one.
    if (!store.GetKeyOtherData(k.macro_value, desc, param, type) || type != k.macro_type)
        return; // no row: the item travels without data and is not imported
    doc.SetAttrib(L"data_desc", desc);
    doc.SetAttrib(L"data_param", param);
}

} // namespace

std::wstring NameFromFileName(std::wstring_view path)
{
    // Cuts after the last forward or back slash, then before the first dot: "C:\p\My.game.xml"
    // gives "My".
    const size_t slash = path.find_last_of(L"/\\");
    if (slash != std::wstring_view::npos)
        path.remove_prefix(slash + 1);
    return std::wstring(path.substr(0, path.find(L'.')));
}

namespace {

void FillProfileDocument(XmlDocument& doc, DataStore& store, int profileId, const std::wstring& name)
{
    doc.NewDocument(kDeclaration);
    doc.AddElem(L"profile");
    // profileinfo and keyitems are siblings inside profile; after OutOfElem, the macroinfo
    // elements follow keyitems at that same level.
    doc.IntoElem();
    doc.AddElem(L"profileinfo");
    doc.SetAttrib(L"name", name);
    doc.AddElem(L"keyitems");
    doc.IntoElem();
    std::vector<KeyMacroData> keys;
    store.GetLayerAssignments(profileId, kNormalLayer, keys);
    std::vector<int> macroIds;
    for (const KeyMacroData& k : keys) {
        doc.AddElem(L"item");
        doc.SetAttrib(L"fn_layer", k.fn_layer);
        doc.SetAttrib(L"key_code", k.key_code);
        doc.SetAttrib(L"layout_value", k.layout_value);
        doc.SetAttrib(L"layout_desc", k.layout_desc);
        doc.SetAttrib(L"macro_type", k.macro_type);
        doc.SetAttrib(L"macro_value", k.macro_value);
        doc.SetAttrib(L"macro_value2", k.macro_value2);
        doc.SetAttrib(L"macro_value3", k.macro_value3);
        doc.SetAttrib(L"macro_desc", k.macro_desc);
        if (keystead::keycodes::HasKeyDataRow(k.macro_type))
            WriteKeyData(doc, store, k);
        // Collected in key order, duplicates included, so each key that plays a macro gets its own
        // macroinfo below.
        if (k.macro_type == KeyKind::Macro)
            macroIds.push_back(k.macro_value);
    }
    doc.OutOfElem();
    // A macro played by several keys is written once per key; read it from the store once.
    std::map<int, std::pair<MacroData, std::vector<MacroRecordData>>> macros;
    for (int id : macroIds) {
        // try_emplace reads a macro from the store only the first time its id comes up; later keys
        // reuse the cached header and events. The events are read only when the header was.
        auto [it, added] = macros.try_emplace(id);
        if (added && store.GetMacro(id, it->second.first))
            store.GetMacroEvents(id, it->second.second);
        const MacroData& m = it->second.first;
        // With three keys on one macro, three macroinfo elements with the same macro_id are
        // written.
        doc.AddElem(L"macroinfo");
        doc.SetAttrib(L"name", m.name);
        doc.SetAttrib(L"macro_id", m.macro_id);
        doc.SetAttrib(L"times", m.play_times);
        doc.SetAttrib(L"type", m.delay_type);
        doc.SetAttrib(L"delaytime", m.delay_time);
        doc.IntoElem();
        doc.AddElem(L"macroitems");
        doc.IntoElem();
        WriteEvents(doc, it->second.second);
        doc.OutOfElem();
        doc.OutOfElem();
    }
}

void FillMacroDocument(XmlDocument& doc, DataStore& store, int macroId)
{
    MacroData m;
    // Unlike a profile's macroinfo, this one carries no macro_id; the importer names the macro
    // after the file and not after this name attribute.
    store.GetMacro(macroId, m);
    std::vector<MacroRecordData> events;
    store.GetMacroEvents(macroId, events);
    doc.NewDocument(kDeclaration);
    doc.AddElem(L"macro");
    doc.IntoElem();
    doc.AddElem(L"macroinfo");
    doc.SetAttrib(L"name", m.name);
    doc.SetAttrib(L"times", m.play_times);
    doc.SetAttrib(L"type", m.delay_type);
    doc.SetAttrib(L"delaytime", m.delay_time);
    // Here macroitems is a sibling of macroinfo inside macro, not its child as in a profile file.
    doc.AddElem(L"macroitems");
    doc.IntoElem();
    WriteEvents(doc, events);
}

} // namespace

// Builds the same document that ExportProfile saves, and returns its text without writing a file.
std::string BuildProfileFile(DataStore& store, int profileId, const std::wstring& name)
{
    XmlDocument doc;
    FillProfileDocument(doc, store, profileId, name);
    return doc.GetDocText();
}

std::string BuildMacroFile(DataStore& store, int macroId)
{
    XmlDocument doc;
    FillMacroDocument(doc, store, macroId);
    return doc.GetDocText();
}

bool ExportProfile(DataStore& store, int profileId, const std::wstring& name, const std::wstring& path)
{
    XmlDocument doc;
    FillProfileDocument(doc, store, profileId, name);
    return doc.Save(path);
}

bool ExportMacro(DataStore& store, int macroId, const std::wstring& path)
{
    XmlDocument doc;
    FillMacroDocument(doc, store, macroId);
    return doc.Save(path);
}

} // namespace keystead::profiles
