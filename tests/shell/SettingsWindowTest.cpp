// The settings page of the running program on the simulated keyboard, as its user meets it:
// what it shows is followed through the UI log, what it keeps through the database file.
#include "base/AppPaths.h"
#include "keys/KeyPage.h"
#include "platform/text/TextCodec.h"
#include "shell/HomePage.h"
#include "shell/SettingsPage.h"
#include "store/DataStore.h"
#include "support/FilterKeys.h"
#include "support/HttpTestServer.h"
#include "support/RunningWindow.h"
#include "support/ScopedDeviceName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <minizip/zip.h>
#include <sodium.h>
#include <sqlite3.h>

// The store's and the paths' names, whether or not they live in their folders' namespaces yet.
namespace keystead::base {}
namespace keystead::store {}
using namespace keystead::base;
using namespace keystead::store;

namespace {

using namespace programrig;
using keystead::keys::KeyPage;
using keystead::shell::SettingsPage;

constexpr const char* kModel =
    "<keyboard name=\"Set K\" device_type=\"201\" device_info=\"k2pro_ansi\"><mode value=\"0\" desc=\"USB\" vid=\"1209\" "
    "pid=\"4B01\" product_name=\"Set K\" hid_interface=\"HID#VID_1209&amp;PID_4B01&amp;MI_02\"/></keyboard>";
constexpr const char* kOtherModel =
    "<keyboard name=\"Set K1\" device_type=\"101\" device_info=\"k1_ansi\"><mode value=\"0\" desc=\"USB\" vid=\"1209\" "
    "pid=\"4B10\" product_name=\"Set K1\" hid_interface=\"HID#VID_1209&amp;PID_4B10&amp;MI_02\"/></keyboard>";
constexpr const char* kDevice = "Settings Board";
// The buttons of a two-button question.
constexpr unsigned kFirstButton = 33, kSecondButton = 34;

// An update archive holding one program.
bool WriteProgramZip(const std::string& path, const std::string& name, const std::string& script)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    zip_fileinfo info{};
    const bool written = zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION) == ZIP_OK &&
        zipWriteInFileInZip(zip, script.data(), unsigned(script.size())) == ZIP_OK && zipCloseFileInZip(zip) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

// A file's bytes.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An Ed25519 key pair: the public half in base64 as a layout carries it, and detached
// signatures in base64 as an update location serves them.
class SigningKey {
public:
    SigningKey()
    {
        if (sodium_init() < 0)
            return;
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_keypair(pk, m_secret);
        m_public = Base64(pk, sizeof pk);
    }
    const std::string& Public() const { return m_public; }
    std::string Sign(const std::string& bytes) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), m_secret);
        return Base64(sig, sizeof sig);
    }

private:
    static std::string Base64(const unsigned char* bytes, size_t size)
    {
        std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES] = {};
    std::string m_public;
};

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"language", "layouts"})
            fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / folder, m_program.Path(folder), fs::copy_options::recursive);
    }

    pid_t Start()
    {
        m_window.SkipWrittenLines();
        const pid_t pid = Spawn({m_program.Path("keystead")});
        EXPECT_GT(pid, 0);
        m_started.push_back(std::make_unique<KillOnExit>(pid));
        return pid;
    }
    bool WaitForLine(const std::string& prefix, pid_t pid) { return m_window.WaitForLine(prefix, pid); }
    void WriteConfig(const std::string& models, const std::wstring& upgradeAddress)
    {
        testenv::WriteFile(m_program.Path("config.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><device.info>" + models +
                "</device.info><software name=\"" + kDevice + "\" version=\"1.0.0\"><upgrade url=\"" +
                platform::ToUtf8(upgradeAddress) + "\"/></software></config>\n");
    }
    void WriteUpgradeAddress(const std::wstring& address) { WriteConfig(kModel, address); }
    // The model's layout offers the firmware tool at `address`, signed with `pubkey` when it is not empty.
    void WriteFirmwareOffer(const std::wstring& address, const std::string& pubkey)
    {
        const std::string path = m_program.Path("layouts") + "/k2pro_ansi.xml";
        std::string layout = ReadBytes(path);
        const size_t at = layout.find("<firmware ");
        ASSERT_NE(at, std::string::npos);
        const size_t end = layout.find("/>", at);
        layout.replace(at, end - at, "<firmware version=\"106\" file=\"k2pro-fwtool\" url=\"" + platform::ToUtf8(address) +
                "\"" + (pubkey.empty() ? "" : " pubkey=\"" + pubkey + "\""));
        testenv::WriteFile(path, layout);
    }
    bool OpenSettings(pid_t pid) { return m_window.SelectTab(4, "tab 4 Settings", pid); }
    // A button of the settings page that asks first.
    bool Ask(unsigned button, const std::string& question, pid_t pid)
    {
        return m_window.ClickOn(button) && WaitForLine("prompt MessageBox" + question, pid);
    }

    // A profile in a model's database before the program starts.
    void AddProfile(const std::wstring& model, const std::wstring& name) const
    {
        testenv::ScopedDeviceName device(platform::FromUtf8(kDevice));
        DataStore store;
        ASSERT_TRUE(store.OpenDeviceDatabase(GetUserDataDir(), model));
        ProfileData profile;
        profile.name = name;
        EXPECT_GT(store.AddProfile(profile), 0);
    }
    // The count that `sql` asks a model's database file for, as the program left it; -1 when
    // the file or the table is not there.
    int Count(const std::string& model, const std::string& sql) const
    {
        const std::string path = m_user.DataHome() + "/" + kDevice + " Files/db/" + model + "_data_v1.db";
        sqlite3* db = nullptr;
        int rows = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
                rows = sqlite3_column_int(query, 0);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return rows;
    }

    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_video{"SDL_VIDEODRIVER", "offscreen"};
    testenv::ScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    std::string m_uiLog = m_user.Root() / "ui.log";
    testenv::ScopedEnv m_uiLogEnv{"KEYSTEAD_UI_LOG", m_uiLog};
    ProgramFolder m_program{kDevice, kModel};
    RunningWindow m_window{kDevice, m_uiLog};
    std::vector<std::unique_ptr<KillOnExit>> m_started;
};

// The defaults replace the database file: the key page, the macro page and the remapped keys
// must go on with the new file, not with the deleted one, whose changes the next start would lose.
TEST_F(SettingsWindowTest, AfterRestoringTheDefaultsEveryPageAndKeyWorksOnTheNewDatabase)
{
    const int q = FindLayoutKey("k2pro_ansi", "Q").code;
    constexpr int kZ = 0x1D; // Z among the picker's functions
    ASSERT_GT(q, 0);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("tab 1 Keys", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    // Q on the keyboard picture, then Z in the function picker below it.
    ASSERT_TRUE(m_window.ClickOn(KeyPage::kPicture, q));
    ASSERT_TRUE(m_window.ClickOn(KeyPage::kPicker, kZ));
    ASSERT_TRUE(WaitUntil([&] { return KeyHeld(q); }));
    ASSERT_TRUE(OpenSettings(pid));
    ASSERT_TRUE(Ask(SettingsPage::kRestoreDefaults, "", pid));
    ASSERT_TRUE(m_window.ClickOn(kFirstButton));
    ASSERT_TRUE(WaitForLine("prompt WaitDlg", pid));

    EXPECT_TRUE(WaitUntil([&] { return !KeyHeld(q); })) << "the deleted profile's key is still remapped";
    EXPECT_TRUE(WaitUntil([&] { return Count("Set K", "SELECT COUNT(*) FROM t_profile_data") == 3; }))
        << "the key page never made its profiles";
    EXPECT_EQ(Count("Set K", "SELECT COUNT(*) FROM t_key_macro_data"), 0);
    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// Restoring the defaults with another model picked resets that model's database, not the first
// model's, whose profiles stay.
TEST_F(SettingsWindowTest, RestoringTheDefaultsOfAPickedModelKeepsTheOtherModelsData)
{
    const testenv::ScopedEnv k1{"KEYSTEAD_DEVICE", "simulated:101:0"};
    WriteConfig(std::string(kModel) + kOtherModel, L"");
    AddProfile(L"Set K", L"Kept");
    AddProfile(L"Set K1", L"Reset");
    const std::string kept = "SELECT COUNT(*) FROM t_profile_data WHERE name = 'Kept'";
    const std::string reset = "SELECT COUNT(*) FROM t_profile_data WHERE name = 'Reset'";
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("status 60", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_TRUE(m_window.SelectTab(0, "tab 0", pid));
    ASSERT_TRUE(m_window.ClickOn(keystead::shell::HomePage::kDeviceList, 101));
    ASSERT_TRUE(WaitForLine("model 101", pid));
    ASSERT_TRUE(WaitForLine("status 60", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_TRUE(OpenSettings(pid));
    ASSERT_TRUE(Ask(SettingsPage::kRestoreDefaults, "", pid));
    ASSERT_TRUE(m_window.ClickOn(kFirstButton));
    ASSERT_TRUE(WaitForLine("prompt WaitDlg", pid));

    EXPECT_TRUE(WaitUntil([&] { return Count("Set K1", reset) <= 0; })) << "the picked model's data stayed";
    EXPECT_EQ(Count("Set K", kept), 1) << "the first model's data went";
    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// Without a signature a downloaded update starts only when the user agrees: declined, nothing
// runs, nothing stays behind and the button offers it again; agreed, it starts and this program ends.
// While the question is open the keyboard is looked after: unplugging and plugging in are noticed.
TEST_F(SettingsWindowTest, AnUnsignedUpdateStartsOnlyWhenTheUserAgrees)
{
    testenv::TempFolder site;
    fs::create_directories(site / "software");
    testenv::WriteFile(site / "software/version", "1.0.1\n");
    const std::string started = m_user.Root() / "started";
    ASSERT_TRUE(WriteProgramZip(site / "software/Keyboard-Software-1.0.1.zip", "Keyboard-Software-1.0.1",
        "#!/bin/sh\necho started > '" + started + "'\n"));
    testenv::TestServer server(site.Path());
    ASSERT_TRUE(server.Running());
    WriteUpgradeAddress(server.Base() + L"/software/");
    const std::string downloads = m_user.DataHome() + "/" + kDevice + " Files/temp";

    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("prompt MessageBox The download carries no signature", pid)) << "never offered";
    std::string reply;
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "unplug", reply));
    EXPECT_TRUE(WaitForLine("status 61", pid)) << "the unplug went unnoticed while the question was open";
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "plug 0", reply));
    EXPECT_TRUE(WaitForLine("status 60", pid)) << "the keyboard's return went unnoticed while the question was open";
    EXPECT_TRUE(m_window.WaitUntilReady(pid)) << "the pages were not reloaded while the question was open";
    ASSERT_TRUE(m_window.ClickOn(kSecondButton));
    EXPECT_TRUE(WaitUntil([&] {
        std::error_code missing;
        return fs::is_empty(downloads, missing) && !missing;
    })) << "the declined download stayed";
    EXPECT_TRUE(Running(pid));
    EXPECT_FALSE(testenv::Exists(started));

    ASSERT_TRUE(OpenSettings(pid));
    ASSERT_TRUE(Ask(SettingsPage::kSoftwareUpdate, " The download carries no signature", pid));
    ASSERT_TRUE(m_window.ClickOn(kFirstButton));
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_TRUE(WaitUntil([&] { return testenv::Exists(started); })) << "the update did not start";
}

// A download that brings nothing to start stays silent at start-up; asked for with the button,
// it says so.
TEST_F(SettingsWindowTest, ABrokenUpdateTheUserAskedForSaysThatNothingCameOfIt)
{
    testenv::TempFolder site;
    fs::create_directories(site / "software");
    testenv::WriteFile(site / "software/version", "1.0.1");
    testenv::WriteFile(site / "software/Keyboard-Software-1.0.1.zip", "<html>not found</html>");
    testenv::TestServer server(site.Path());
    ASSERT_TRUE(server.Running());
    WriteUpgradeAddress(server.Base() + L"/software/");

    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("upgrade software 1", pid));
    for (const std::string& line : m_window.Lines())
        EXPECT_NE(line.rfind("prompt", 0), 0u) << line;
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_TRUE(OpenSettings(pid));
    EXPECT_TRUE(Ask(SettingsPage::kSoftwareUpdate, " The update could not be downloaded", pid));
    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// With a key on the layout's firmware element the tool's archive must carry its signature:
// signed, the tool starts without a question; unsigned or signed with another key, it never
// starts and nobody is asked to start it anyway (the button's download says it came to nothing).
TEST_F(SettingsWindowTest, TheFirmwareKeyDecidesWithoutAQuestion)
{
    const SigningKey key, other;
    ASSERT_FALSE(key.Public().empty());
    enum class Signature { Right, None, OtherKey };
    for (Signature signature : {Signature::Right, Signature::None, Signature::OtherKey}) {
        SCOPED_TRACE(int(signature));
        testenv::TempFolder site;
        fs::create_directories(site / "firmware");
        testenv::WriteFile(site / "firmware/version", "999\n");
        const std::string started = m_user.Root() / "tool-started";
        fs::remove(started);
        const std::string archive = site / "firmware/FirmwareUpdateTool-999.zip";
        ASSERT_TRUE(WriteProgramZip(archive, "FirmwareUpdateTool-999", "#!/bin/sh\necho started > '" + started + "'\n"));
        if (signature != Signature::None)
            testenv::WriteFile(archive + ".sig", (signature == Signature::Right ? key : other).Sign(ReadBytes(archive)));
        testenv::TestServer server(site.Path());
        ASSERT_TRUE(server.Running());
        WriteFirmwareOffer(server.Base() + L"/firmware/", key.Public());

        const pid_t pid = Start();
        if (signature == Signature::Right) {
            EXPECT_EQ(WaitExit(pid), 0) << "the signed tool did not take over";
            EXPECT_TRUE(WaitUntil([&] { return testenv::Exists(started); })) << "the signed tool did not start";
        } else {
            ASSERT_TRUE(WaitForLine("upgrade firmware 1", pid)) << "never offered";
            ASSERT_TRUE(m_window.WaitUntilReady(pid));
            ASSERT_TRUE(OpenSettings(pid));
            ASSERT_TRUE(Ask(SettingsPage::kFirmwareUpdate, " A new firmware version", pid));
            ASSERT_TRUE(m_window.ClickOn(kFirstButton));
            EXPECT_TRUE(WaitForLine("prompt MessageBox The update could not be downloaded", pid));
            EXPECT_FALSE(testenv::Exists(started));
            ASSERT_TRUE(m_window.RequestExit());
            EXPECT_EQ(WaitExit(pid), 0);
        }
        for (const std::string& line : m_window.Lines())
            EXPECT_EQ(line.find("carries no signature"), std::string::npos) << line;
    }
}

} // namespace
