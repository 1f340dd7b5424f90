#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace keystead::store { class DataStore; }

// Import of profile and macro exchange files. Files from elsewhere are untrusted: whatever they
// hold, import stores only what the formats describe, with bounded numbers and texts, without
// control characters in texts, and no more than the limits below. One file is one transaction:
// a file that is refused, or whose rows cannot all be stored, leaves the store as it was.
// A key that launches a program, opens an address, types a text or switches profile gets a new
// key data row from the texts its item carries (a profile switch: the profile of that name here).
// Key items this keyboard could not carry out are left out and counted: a key its layout does not
// have, another layer than the normal one, a kind the key page does not make, a value outside
// its field's range, a macro the file does not carry, key data texts missing or longer than the
// custom key dialog takes, a profile switch to a profile this database lacks.
namespace keystead::profiles {

// A profile file carries at most one item per key of the normal layer (key codes are one byte)
// and one macro per item; a macro at most the events a keyboard macro slot can hold (its event
// count is one byte). Larger files are refused as a whole.
constexpr int kMaxImportKeyItems = 256;
constexpr int kMaxImportMacros = 256;
constexpr int kMaxImportMacroEvents = 255;
// Texts are cut to these lengths (in characters): names as the lists hold them (typed names take
// 10, made ones a stem and a number), labels (key tips, event names) at what the pages show.
constexpr std::size_t kMaxImportNameLength = 32;
constexpr std::size_t kMaxImportLabelLength = 64;

// The keys of the importing keyboard model's layout: key code -> the name the layout gives it.
using ModelKeys = std::map<int, std::wstring>;

// A key of the file that would start a program, open an address or type a text.
struct ActiveKey {
    int keyCode = 0;
    int kind = 0;       // KeyKind::Launch, WebAddress or TypeText
    std::wstring text;  // the program's path, the address or the text
};
// Asked before anything is stored when a file holds such keys; true imports them too, false
// imports the rest of the file without them.
using ActiveKeyQuestion = std::function<bool(const std::vector<ActiveKey>&)>;

enum class ImportStatus {
    Imported,
    NotAnExchangeFile,  // unreadable, not XML, or not the expected root
    TooLarge,           // a larger file, or more items, macros or events than the limits allow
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
    int leftOut = 0;                     // key items this keyboard could not carry out
    int declined = 0;                    // active keys left out because the question said no
};

struct MacroImport {
    ImportStatus status = ImportStatus::NotAnExchangeFile;
    ImportedMacro macro;                 // id above 0 exactly when imported
};

// Without a question, a file's active keys are left out (and counted as declined).
ProfileImport ImportProfile(store::DataStore& store, const std::wstring& path, const ModelKeys& keys,
                            const ActiveKeyQuestion& question = {});
ProfileImport ImportProfileText(store::DataStore& store, std::string_view text, const std::wstring& fileName,
                                const ModelKeys& keys, const ActiveKeyQuestion& question = {});
MacroImport ImportMacro(store::DataStore& store, const std::wstring& path);
MacroImport ImportMacroText(store::DataStore& store, std::string_view text, const std::wstring& fileName);

} // namespace keystead::profiles
