// Profile and macro exchange files through import. One store serves the whole run: each input
// is imported inside a transaction that is never committed, so the store is empty again for the
// next one without the cost of a new database.
#include "profiles/ExchangeImport.h"
#include "store/DataStore.h"
#include "store/StoreTransaction.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::ProfileData;
using keystead::store::StoreTransaction;

using keystead::profiles::ImportMacroText;
using keystead::profiles::ImportProfileText;
using keystead::profiles::ImportStatus;
using keystead::profiles::ProfileImport;

namespace {

DataStore& Store()
{
    static DataStore store;
    static const bool opened = store.OpenDatabaseFile(L":memory:");
    if (!opened)
        std::abort();
    return store;
}

int Count(DataStore& store)
{
    std::vector<MacroData> macros;
    std::vector<ProfileData> profiles;
    return store.GetMacros(macros) + store.GetProfiles(profiles);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DataStore& store = Store();
    {
        StoreTransaction undone(store);
        // Every one-byte key code, and agreeing to whatever the file's keys would run.
        static const keystead::profiles::ModelKeys keys = [] {
            keystead::profiles::ModelKeys all;
            for (int code = 0; code < 256; ++code)
                all.emplace(code, L"K");
            return all;
        }();
        const ProfileImport profile =
            ImportProfileText(store, text, L"fuzz.v1.xml", keys, [](const std::vector<keystead::profiles::ActiveKey>&) { return true; });
        if ((profile.profileId != 0) != (profile.status == ImportStatus::Imported))
            std::abort();
        if (profile.profileId != 0 && profile.name != L"fuzz")
            std::abort();
        if (profile.status != ImportStatus::Imported && Count(store) != 0)
            std::abort();  // a refused file stores nothing
        ImportMacroText(store, text, L"fuzz.xml");
    }
    if (Count(store) != 0)
        std::abort();
    return 0;
}
