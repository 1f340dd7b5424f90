/*
 * Turns what the custom key dialog collected for a launch, web, text or profile function into a
 * key data entry. The entry is stored in two steps: first a key data row holding it, then the
 * key's assignment, whose value is that row's id.
 */
#include "keys/KeyDataEntry.h"

#include "keycodes/KeyFunction.h"
#include "store/DataStore.h"

#include <algorithm>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;

namespace keystead::keys {

namespace KeyKind = keycodes::KeyKind;

namespace {

// The key tip is a small window: a long text or address shows its beginning.
constexpr size_t kTipLength = 40;

std::wstring Trimmed(const std::wstring& text)
{
    // Only spaces and tabs count as blanks: "  a b\t" gives "a b", and an all-blank text gives an
    // empty one.
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return L"";
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::wstring FileName(const std::wstring& path)
{
    // Splits at the last '/' only: "/usr/bin/app" gives "app", while a path without a slash, or
    // one ending in a slash, comes back whole.
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

std::wstring TipText(const std::wstring& desc)
{
    // At most 40 characters: a 41-character text keeps its first 39 plus an ellipsis.
    return desc.size() <= kTipLength ? desc : desc.substr(0, kTipLength - 1) + L"…";
}

} // namespace

size_t EntryLimit(int kind) { return keycodes::KeyDataLimit(kind); }

EntryProblem MakeTypedEntry(int kind, const std::wstring& typed, KeyDataEntry& entry)
{
    // Typed text keeps its blanks, so a text of one space is accepted; for other kinds the limit
    // applies after trimming.
    const std::wstring text = kind == KeyKind::TypeText ? typed : Trimmed(typed);
    if (text.empty())
        return EntryProblem::Empty;
    if (text.size() > EntryLimit(kind))
        return EntryProblem::TooLong;
    entry.kind = kind;
    entry.desc = kind == KeyKind::Launch ? FileName(text) : text;
    entry.param = kind == KeyKind::Launch ? text : L"";
    return EntryProblem::None;
}

KeyDataEntry MakeProfileEntry(int profileId, const std::wstring& profileName)
{
    return {KeyKind::SwitchProfile, profileName, std::to_wstring(profileId)};
}

int SaveKeyDataAssignment(DataStore& store, const KeyDataEntry& entry, KeyMacroData assignment)
{
    // A key code below 1 reaches the store not at all, not even as a row.
    if (assignment.key_code < 1)
        return 0;
    const int row = store.AddKeyOtherData(entry.desc, entry.param, entry.kind);
    if (row < 1)
        return 0; // a row id of 0 would turn the assignment into a restore of the key
    assignment.macro_type = entry.kind;
    assignment.macro_value = row;
    assignment.macro_value2 = 0;
    assignment.macro_value3 = 0;
    assignment.macro_desc = TipText(entry.desc);
    // Negative store results become 0.
    return std::max(store.SaveKeyAssignment(assignment), 0);
}

} // namespace keystead::keys
