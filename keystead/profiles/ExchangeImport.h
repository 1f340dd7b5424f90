#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace keystead::store { class DataStore; }

// Import of profile and macro exchange files. Files from elsewhere are untrusted: whatever they
// hold, import stores only what the formats describe, with bounded numbers, without control
// characters in texts, and no more than the limits below. One file is one transaction: a file
// that is refused, or whose rows cannot all be stored, leaves the store as it was.
// A key that launches a program, opens an address, types a text or switches profile gets a new
// key data row from the texts its item carries (a profile switch: the profile of that name here);
// an item without them, with a text longer than the custom key dialog takes, or naming a profile
// this database lacks, leaves its key unassigned.
namespace keystead::profiles {

// A profile file carries at most one item per key of the normal layer (key codes are one byte)
// and one macro per item; a macro at most the events a keyboard macro slot can hold (its event
// count is one byte). Larger files are refused as a whole.
constexpr int kMaxImportKeyItems = 256;
constexpr int kMaxImportMacros = 256;
constexpr int kMaxImportMacroEvents = 255;

enum class ImportStatus {
    Imported,
    NotAnExchangeFile,  // unreadable, not XML, or not the expected root
    TooLarge,           // more items, macros or events than the limits allow
    StoreFailed,        // a row could not be stored; nothing was kept
};

struct ImportedMacro {
    std::wstring name;
    int id = 0;
};

struct ProfileImport {
    ImportStatus status = ImportStatus::NotAnExchangeFile;
    std::vector<ImportedMacro> macros;   // macros stored, in file order
    std::wstring name;                   // the new profile's name
    int profileId = 0;                   // above 0 exactly when imported
};

struct MacroImport {
    ImportStatus status = ImportStatus::NotAnExchangeFile;
    ImportedMacro macro;                 // id above 0 exactly when imported
};

ProfileImport ImportProfile(store::DataStore& store, const std::wstring& path);
ProfileImport ImportProfileText(store::DataStore& store, std::string_view text, const std::wstring& fileName);
MacroImport ImportMacro(store::DataStore& store, const std::wstring& path);
MacroImport ImportMacroText(store::DataStore& store, std::string_view text, const std::wstring& fileName);

} // namespace keystead::profiles
