// The database file: location, schema, default rows, reopening, reset and closing.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using keystead::store::DataStore;
using keystead::store::GetDataStore;
using keystead::store::MacroData;
using keystead::store::ProfileData;

using storetest::RawQuery;
using storetest::TempFolder;

namespace {

// ModelFile spells this model's file name as a literal, so changing the model here means changing
// that path too.
const std::wstring kModel = L"K100";

// The location the store is expected to use: <folder>/db/<model>_data_v1.db.
std::filesystem::path ModelFile(const TempFolder& dir)
{
    return std::filesystem::path(dir.Path()) / "db" / "K100_data_v1.db";
}

// One line per sqlite_master entry in creation order, with columns, types and key flags.
std::string DescribeSchema(const std::filesystem::path& file)
{
    // RawQuery rows are '|'-separated; the sql field is read last up to the end of the row, so a
    // '|' inside the statement text stays in sql.
    std::ostringstream out;
    for (const std::string& row : RawQuery(file, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid")) {
        std::istringstream fields(row);
        std::string type, name, table, sql;
        std::getline(fields, type, '|');
        std::getline(fields, name, '|');
        std::getline(fields, table, '|');
        std::getline(fields, sql);
        // Produces, for example, "table t autoincrement: id INTEGER key, name TEXT," with a
        // trailing comma after every column.
        if (type == "table") {
            out << "table " << name << (sql.find("AUTOINCREMENT") != std::string::npos ? " autoincrement" : "") << ":";
            for (const std::string& col : RawQuery(file, "SELECT name, type, pk FROM pragma_table_info('" + name + "')")) {
                std::istringstream c(col);
                std::string cname, ctype, pk;
                std::getline(c, cname, '|');
                std::getline(c, ctype, '|');
                std::getline(c, pk);
                // The type is left out when empty, which is the case for sqlite_sequence, the
                // table SQLite adds for AUTOINCREMENT tables. Only pk == 1 is marked, so in a
                // composite key only its first column shows "key".
                out << " " << cname << (ctype.empty() ? "" : " " + ctype) << (pk == "1" ? " key" : "") << ",";
            }
        } else {
            // Index entries, including SQLite's automatic ones, print as "index name on
            // table(cols)", with the column names joined without a separator.
            out << type << " " << name << " on " << table << "(";
            for (const std::string& col : RawQuery(file, "SELECT name FROM pragma_index_info('" + name + "')"))
                out << col;
            out << ")";
        }
        out << "\n";
    }
    return out.str();
}

// Reads the whole file as text, which is how the schema fixture is compared.
std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The schema must match the fixture line for line, t_configdata stays empty until
// WriteDefaultConfig is called, and the file must be in WAL mode.
TEST(StoreFile, NewFileHasTheSchemaAndNothingElse)
{
    TempFolder dir;
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    EXPECT_TRUE(store.IsOpened());
    EXPECT_EQ(store.Path(), ModelFile(dir).string());
    ASSERT_TRUE(std::filesystem::exists(ModelFile(dir)));

    EXPECT_EQ(DescribeSchema(ModelFile(dir)), ReadText(std::filesystem::path(KEYSTEAD_FIXTURES_DIR) / "store/schema.txt"));
    EXPECT_EQ(RawQuery(ModelFile(dir), "SELECT count(*) FROM t_configdata"), std::vector<std::string>{"0"});
    EXPECT_EQ(RawQuery(ModelFile(dir), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

// The first store lives in an inner scope so that it is gone before the raw DROP runs on the file.
TEST(StoreFile, ReopeningNeverCreatesTables)
{
    TempFolder dir;
    {
        DataStore store;
        ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
        EXPECT_NE(store.AddMacro(L"m"), 0);
    }
    RawQuery(ModelFile(dir), "DROP TABLE t_macro_data");

    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    // With its table dropped, AddMacro fails and GetMacros empties the list, yet the open still
    // succeeds because the file has other tables.
    EXPECT_EQ(store.AddMacro(L"again"), 0);
    std::vector<MacroData> macros(1);
    EXPECT_EQ(store.GetMacros(macros), 0);
    EXPECT_TRUE(macros.empty());
    EXPECT_NE(store.AddProfile({0, L"p", L"", 0, 0}), 0); // the other tables still work
    EXPECT_TRUE(RawQuery(ModelFile(dir), "SELECT name FROM sqlite_master WHERE name = 't_macro_data'").empty());
}

// Both shapes must get the full schema on open and leave a file equal to the fixture.
TEST(StoreFile, FileWithoutTablesIsACreationCutShortAndGetsTheSchema)
{
    // What a creation killed before its schema committed leaves: an empty file, or a database
    // header (switched to its log mode) without a table.
    for (const bool withHeader : {false, true}) {
        SCOPED_TRACE(withHeader);
        TempFolder dir;
        std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "db");
        // Creates a zero-byte file where the database belongs.
        std::ofstream(ModelFile(dir)).close();
        if (withHeader) {
            EXPECT_EQ(RawQuery(ModelFile(dir), "PRAGMA journal_mode = WAL"), std::vector<std::string>{"wal"});
        }

        DataStore store;
        ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
        EXPECT_NE(store.AddMacro(L"m"), 0);
        store.CloseDatabase();
        EXPECT_EQ(DescribeSchema(ModelFile(dir)),
                  ReadText(std::filesystem::path(KEYSTEAD_FIXTURES_DIR) / "store/schema.txt"));
    }
}

// A second open of the same folder and model must keep serving rows written through the first
// open.
TEST(StoreFile, OpeningTheOpenFileKeepsTheConnection)
{
    TempFolder dir;
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    const int id = store.AddMacro(L"kept");
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    MacroData macro;
    EXPECT_TRUE(store.GetMacro(id, macro));

    // Switching to another model's file serves that file, not the one still open.
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), L"K200"));
    // The K200 file is new, so the macro id from K100 is not found there.
    EXPECT_FALSE(store.GetMacro(id, macro));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "db" / "K200_data_v1.db"));
}

// WriteDefaultConfig writes eleven rows, all in profile 1; ordering by config_id checks their
// insertion order as well as their values.
TEST(StoreFile, DefaultConfigRows)
{
    TempFolder dir;
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    store.WriteDefaultConfig();
    store.CloseDatabase();
    const std::vector<std::string> expected = {
        "1|version|1.0.1", "1|keyboard_layout|1", "1|fn_layer|0", "1|lightmode|1",
        "1|sleep_light|1", "1|userlight|0", "1|customlight_run|0", "1|gamemode|0",
        "1|disable_alttab|0", "1|disable_altf4|0", "1|disable_win|0",
    };
    EXPECT_EQ(RawQuery(ModelFile(dir), "SELECT profile, key, value FROM t_configdata ORDER BY config_id"), expected);
}

// Copying only the .db file after closing proves every commit reached the main file; the -wal file
// may remain, but only if it is empty.
TEST(StoreFile, ClosingLeavesACompleteDatabaseFile)
{
    TempFolder dir;
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    ASSERT_NE(store.AddProfile({0, L"Spiel 1", L"", 0, 0}), 0);
    store.CloseDatabase();
    EXPECT_FALSE(store.IsOpened());

    // The .db alone, copied elsewhere without its log, holds every commit.
    const std::filesystem::path copy = std::filesystem::path(dir.Path()) / "copy.db";
    std::filesystem::copy_file(ModelFile(dir), copy);
    EXPECT_EQ(RawQuery(copy, "SELECT name FROM t_profile_data"), std::vector<std::string>{"Spiel 1"});
    EXPECT_FALSE(std::filesystem::exists(ModelFile(dir).string() + "-wal") &&
                 std::filesystem::file_size(ModelFile(dir).string() + "-wal") > 0);
}

// The close comes before DeleteDeviceDatabase, which must remove the .db, -wal and -shm files
// alike.
TEST(StoreFile, RestoringDefaultsStartsFromAnEmptyFile)
{
    TempFolder dir;
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    ASSERT_NE(store.AddProfile({0, L"old", L"", 0, 0}), 0);
    const std::string firstSchema = DescribeSchema(ModelFile(dir));

    store.CloseDatabase();
    store.DeleteDeviceDatabase(dir.WithSlash(), kModel);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(ModelFile(dir).string() + suffix)) << suffix;

    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    std::vector<ProfileData> profiles;
    EXPECT_EQ(store.GetProfiles(profiles), 0);
    EXPECT_EQ(DescribeSchema(ModelFile(dir)), firstSchema);
    // A fresh file has no sqlite_sequence rows, so the first profile gets id 1 again.
    EXPECT_EQ(store.AddProfile({0, L"new", L"", 0, 0}), 1); // ids start over
}

// The text is long enough to occupy where a database header would be, so the open must reject it
// as not a database, rather than treating it as a file that is merely short.
TEST(StoreFile, FileThatIsNotADatabaseDoesNotOpen)
{
    TempFolder dir;
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "db");
    std::ofstream(ModelFile(dir)) << "this is not a database, just some text that is long enough to have a header";

    DataStore store;
    EXPECT_FALSE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    EXPECT_FALSE(store.IsOpened());
    // The failed open leaves the store closed, so writes fail with 0.
    EXPECT_EQ(store.AddProfile({0, L"p", L"", 0, 0}), 0);
}

// The name mixes CJK, Latin-1 accents and a character outside the BMP, which needs a surrogate
// pair where wchar_t is 16 bits.
TEST(StoreFile, TextOutsideAsciiIsUtf8InTheFile)
{
    TempFolder dir;
    const std::wstring name = L"配置 Ünïcødé 🎮";
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), kModel));
    const int id = store.AddProfile({0, name, L"", 0, 0});
    std::wstring back;
    ASSERT_TRUE(store.GetProfileName(id, back));
    EXPECT_EQ(back, name);
    store.CloseDatabase();
    // The empty "" pieces end each hex escape, so the letters after them are not read as more hex
    // digits.
    EXPECT_EQ(RawQuery(ModelFile(dir), "SELECT name FROM t_profile_data"),
              std::vector<std::string>{"\xE9\x85\x8D\xE7\xBD\xAE \xC3\x9Cn\xC3\xAF""c\xC3\xB8""d\xC3\xA9 \xF0\x9F\x8E\xAE"});
}

// GetDataStore must hand back the same instance on every call.
TEST(StoreFile, GetDataStoreIsOneObject)
{
    EXPECT_EQ(&GetDataStore(), &GetDataStore());
}

} // namespace
