/*
 * Tests the per-device settings store, which keeps NAME=value lines in settings.ini under the
 * config home's folder named after the device. The fixture fixes the device name to "Test Board"
 * for a fresh user, so SettingsFile is that folder's settings.ini. The cases cover number parsing,
 * case-blind names, odd characters, an unreadable file, a folder that cannot be made, and device
 * names that try to leave the folder.
 */
#include "shell/Settings.h"

#include "support/ScopedDeviceName.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using keystead::shell::ReadLanguageId;
using keystead::shell::ReadRegistryInt;
using keystead::shell::ReadRegistryString;
using keystead::shell::WriteLanguageId;
using keystead::shell::WriteRegistryString;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    std::string SettingsFile() const { return m_user.ConfigHome() + "/Test Board/settings.ini"; }

    testenv::FreshUser m_user;
    testenv::ScopedDeviceName m_name{L"Test Board"};
};
} // namespace

TEST_F(SettingsTest, FirstReadCreatesTheFolderAndFindsNoLanguage)
{
    // The first read creates the device folder but no file, and finds language 0.
    EXPECT_EQ(ReadLanguageId(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_user.ConfigHome() + "/Test Board"));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    WriteLanguageId(2052);
    EXPECT_EQ(testenv::ReadFile(SettingsFile()).value_or(""), "LCID=2052\n");
    EXPECT_EQ(ReadLanguageId(), 2052);
}

TEST_F(SettingsTest, StoredTextReadsAsItsLeadingNumber)
{
    // Leading spaces are skipped and a sign is kept. Trailing text is ignored, and text without
    // digits gives 0. 99999999999 clamps to 2147483647, the largest int.
    const std::pair<std::wstring, int> cases[] = {
        {L"1046", 1046}, {L"0", 0}, {L"", 0}, {L"abc", 0}, {L"2052 zh", 2052}, {L" 7", 7}, {L"-3", -3},
        {L"99999999999", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        WriteRegistryString(L"LCID", text);
        EXPECT_EQ(ReadLanguageId(), expected);
        // Any integer setting, here exit_mode, follows the same leading-number rule as LCID.
        WriteRegistryString(L"exit_mode", text);
        EXPECT_EQ(ReadRegistryInt(L"exit_mode"), expected);
    }
}

TEST_F(SettingsTest, ValuesKeepEachOtherAndOddText)
{
    WriteRegistryString(L"LCID", L"1033");
    WriteRegistryString(L"exit_mode", L"2");
    WriteRegistryString(L"odd=name\n", L"line\nbreak \\ and # and = \u00E9");
    // "lcid" replaces the LCID value instead of adding a second entry, so the language then reads
    // 1046.
    WriteRegistryString(L"lcid", L"1046");
    EXPECT_EQ(ReadLanguageId(), 1046) << "names ignore case";
    EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 2);
    EXPECT_EQ(ReadRegistryString(L"odd=name\n"), L"line\nbreak \\ and # and = \u00E9");
    EXPECT_EQ(ReadRegistryString(L"missing"), L"");
    EXPECT_EQ(ReadRegistryInt(L"missing"), 0);
}

TEST_F(SettingsTest, UnreadableFileHoldsNoValues)
{
    WriteRegistryString(L"LCID", L"1033");
    std::filesystem::remove(SettingsFile());
    // With a directory where the file should be, every read finds nothing and gives 0.
    std::filesystem::create_directory(SettingsFile()); // a folder where the file should be
    EXPECT_EQ(ReadLanguageId(), 0);
    EXPECT_EQ(ReadRegistryInt(L"exit_mode"), 0);
}

TEST_F(SettingsTest, FolderThatCannotBeMadeGivesEnglishAndTakesNoWrites)
{
    const std::string blocker = m_user.Root() / "not-a-folder";
    ASSERT_TRUE(testenv::WriteFile(blocker, "x"));
    // XDG_CONFIG_HOME names a plain file, so the device folder cannot be made. The language then
    // reads 1033, not 0.
    testenv::ScopedEnv config("XDG_CONFIG_HOME", blocker);
    EXPECT_EQ(ReadLanguageId(), 1033);
    WriteLanguageId(2052);
    // The write was dropped: LCID still reads 0 and the blocking file keeps its "x".
    EXPECT_EQ(ReadRegistryInt(L"LCID"), 0);
    EXPECT_EQ(testenv::ReadFile(blocker).value_or(""), "x");
}

TEST_F(SettingsTest, DeviceNameNeverLeavesTheConfigFolder)
{
    // Names holding "..", a slash, or nothing still store and read back their own value.
    // Afterwards, every regular file must lie under the config home, and no "escape" may appear
    // beside it.
    for (const wchar_t* name : {L"../escape", L"..", L"a/b", L""}) {
        m_name.Set(name);
        WriteRegistryString(L"LCID", L"1033");
        EXPECT_EQ(ReadLanguageId(), 1033);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_user.Root().Path())) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file()) {
            EXPECT_EQ(path.rfind(m_user.ConfigHome() + "/", 0), 0u) << path;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_user.Root() / "escape"));
}
