/*
 * Makes macro headers and names, and copies macros within the store. New and copied names both
 * come from MakeUniqueName against the names already taken. A display name swaps a leading prefix
 * for the language's stem, and only in three languages.
 */
#include "macros/MacroModel.h"

#include "base/ProfileNames.h"
#include "store/DataStore.h"

using keystead::base::MakeUniqueName;
using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

namespace keystead::macros {

MacroData NewMacroHeader(std::wstring_view name)
{
    MacroData m;
    m.name = name;
    m.play_times = 1;
    m.delay_type = MacroDelayType::Recorded;
    m.delay_time = 0;
    m.link_count = 0;
    return m;
}

std::wstring MakeDefaultMacroName(std::wstring_view stem, const std::vector<std::wstring>& taken)
{
    return MakeUniqueName(stem, taken);
}

std::wstring MakeDuplicateMacroName(std::wstring_view sourceName, const std::vector<std::wstring>& taken)
{
    // The stem passed on is the source name plus " -".
    return MakeUniqueName(std::wstring(sourceName) + L" -", taken);
}

std::wstring GetMacroDisplayName(std::wstring_view storedName, int languageId, std::wstring_view stem)
{
    if (languageId != 1033 && languageId != 1046 && languageId != 2052)
        return std::wstring(storedName);
    // Only a leading prefix is replaced, and the first match wins: "Macro 3" shows as the stem
    // followed by " 3".
    for (std::wstring_view prefix : {std::wstring_view(L"Macro"), std::wstring_view(L"宏")})
        if (storedName.starts_with(prefix))
            return std::wstring(stem) + std::wstring(storedName.substr(prefix.size()));
    return std::wstring(storedName);
}

int DuplicateMacro(DataStore& store, int sourceId, const std::vector<std::wstring>& takenNames)
{
    MacroData source;
    // A non-positive or unknown source returns 0 before anything is written.
    if (sourceId <= 0 || !store.GetMacro(sourceId, source))
        return 0;
    MacroData copy = source;
    copy.name = MakeDuplicateMacroName(source.name, takenNames);
    const int newId = store.AddMacroWithSettings(copy);
    // Without a new header, no events are copied.
    if (newId <= 0)
        return 0;
    std::vector<MacroRecordData> events;
    store.GetMacroEvents(sourceId, events);
    // Each event keeps its other fields, record_index included; only macro_id changes.
    for (MacroRecordData& e : events) {
        e.macro_id = newId;
        store.AddMacroEvent(e);
    }
    return newId;
}

} // namespace keystead::macros
