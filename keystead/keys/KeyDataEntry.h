#pragma once
#include "store/Records.h"

#include <cstddef>
#include <string>

namespace keystead::store { class DataStore; }

// The functions whose data lives in a key data row of their own (t_key_otherdata): a program to
// launch, a web page to open, a text to type, a profile to switch to. The key's assignment holds
// the row's id.
namespace keystead::keys {

struct KeyDataEntry {
    int kind = 0;
    std::wstring desc;  // the row's macro_desc: file name, address, text or profile name
    std::wstring param; // the row's param: the program's full path, or the profile id in decimal
};

enum class EntryProblem { None, Empty, TooLong };

// The most characters an entry of the kind may hold (the launch path, the address, the text).
size_t EntryLimit(int kind);
// The entry typed for kind 8, 9 or 10 as its row keeps it: blanks around a path or address are
// dropped, a text is kept as typed. Refused (and `entry` untouched) when empty or too long.
EntryProblem MakeTypedEntry(int kind, const std::wstring& typed, KeyDataEntry& entry);
KeyDataEntry MakeProfileEntry(int profileId, const std::wstring& profileName);

// Adds the row, then saves `assignment` (its profile and key code filled in) pointing at it, with
// the second tip line from the entry. Returns the stored assignment's id; 0 when nothing was
// stored (no key, or the store refused the row).
int SaveKeyDataAssignment(store::DataStore& store, const KeyDataEntry& entry, store::KeyMacroData assignment);

} // namespace keystead::keys
