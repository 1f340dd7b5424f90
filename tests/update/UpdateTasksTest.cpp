/*
 * Tests UpdateTasks against a local HTTP server that serves version files, zip archives and
 * signatures from per-case folders, with recording fakes for the host, device, shell and clock
 * that write into one shared log. Run executes a task and then each task whose transfer ends,
 * until the tasks are idle or a question is left open, so each log covers a complete flow. The
 * download folder, the offered versions, the signing keys and the user's answer are the inputs
 * varied. The results checked are the log, what stays in the download folder, and progress values.
 */
#include "TestSupport.h"

#include "platform/process/Shell.h"
#include "platform/text/TextCodec.h"
#include "platform/instance/WindowPoster.h"
#include "platform/time/Clock.h"
#include "update/UpdateTasks.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>

using keystead::update::FirmwareDevice;
using keystead::update::ReadSoftwareUpdateKey;
using keystead::update::UpdateHost;
using keystead::update::UpdateSources;
using keystead::update::UpdateTasks;
using keystead::update::UpgradeTarget;

using namespace updatetest;

namespace {

// Takes the text after the last '/', or the whole string when there is none, because rfind then
// returns npos and npos + 1 wraps to 0.
std::string BaseName(const std::wstring& path)
{
    const std::string text = platform::ToUtf8(path);
    return text.substr(text.rfind('/') + 1);
}

// One log for host, device and shell, so tests see the order of everything the tasks did.
using Log = std::vector<std::string>;

// Besides being the host, it is the progress window, so progress posts reach the same object.
class RecordingHost : public UpdateHost, public platform::WindowPoster {
public:
    explicit RecordingHost(Log& log) : m_log(log) {}
    UpdateSources GetUpdateSources() override { return sources; }
    void KillTimer(int id) override { m_log.push_back("kill timer " + std::to_string(id)); }
    void SetUpgradeStatus(UpgradeTarget target, int status) override
    {
        m_log.push_back(std::string(target == UpgradeTarget::Software ? "software" : "firmware") + " status "
                        + std::to_string(status));
    }
    void QueueTask(int task) override { m_log.push_back("queue " + std::to_string(task)); }
    platform::WindowPoster* ProgressWindow() override { return this; }
    // From a transfer's thread.
    void Post(unsigned, uintptr_t, intptr_t lParam) override
    {
        // Post and TransferEnded can arrive on a transfer's thread, so they share a mutex with the
        // readers below; the log is not locked.
        std::lock_guard lock(m_mutex);
        m_progress.push_back(static_cast<int>(lParam));
    }
    // Ended tasks are queued here rather than run, and the test thread runs them through
    // NextEnded, as the worker would.
    void TransferEnded(int task) override
    {
        std::lock_guard lock(m_mutex);
        m_ended.push_back(task);
        m_changed.notify_all();
    }
    // Answers at once with `agree` (the answer comes back as the task's next run), or keeps the
    // question open for the test to answer.
    void AskToStart(const std::wstring& program, std::function<void(bool)> answered) override
    {
        m_log.push_back("agree? " + BaseName(program));
        // A kept-open question stores its callback in `open`, and the test later answers by
        // calling it.
        if (keepOpen)
            open = std::move(answered);
        else
            answered(agree);
    }
    void EndProcess() override { m_log.push_back("end"); }
    void DownloadFailed(UpgradeTarget target) override
    {
        m_log.push_back(std::string(target == UpgradeTarget::Software ? "software" : "firmware") + " failed");
    }

    // The next task whose transfer ended, or nothing once `idle` holds and none is left.
    std::optional<int> NextEnded(const std::function<bool()>& idle)
    {
        // Waits for up to a minute; on timeout it records a test failure and returns nothing, so
        // the caller's loop ends.
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return !m_ended.empty() || idle(); })) {
            ADD_FAILURE() << "no transfer ended within a minute";
            return std::nullopt;
        }
        // The wait also ends when idle() holds, and only then can the queue be empty.
        if (m_ended.empty())
            return std::nullopt;
        const int task = m_ended.front();
        m_ended.pop_front();
        return task;
    }
    std::vector<int> Progress()
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }

    // Public inputs that each test sets before running a task.
    UpdateSources sources;
    bool agree = true;
    bool keepOpen = false;
    std::function<void(bool)> open;  // the open question's answer

private:
    Log& m_log;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_ended;
    std::vector<int> m_progress;
};

class RecordingDevice : public FirmwareDevice {
public:
    explicit RecordingDevice(Log& log) : m_log(log) {}
    // Each read is logged and returns the preset version; -1 stands for a failed query.
    int ReadFirmwareVersion() override
    {
        m_log.push_back("read firmware");
        return version;
    }
    void CloseAll() override { m_log.push_back("close all"); }
    void RunDetection() override { m_log.push_back("detect"); }
    int version = -1;

private:
    Log& m_log;
};

// Records starts; with realStart it runs the program for real and keeps its pid.
class RecordingShell : public platform::Shell {
public:
    explicit RecordingShell(Log& log) : m_log(log) {}
    bool Open(const std::wstring&) override { return false; }
    bool Start(const std::wstring& program, const std::vector<std::wstring>&) override
    {
        m_log.push_back("start " + BaseName(program));
        // Without realStart, the preset `starts` decides whether the start succeeds.
        if (!realStart)
            return starts;
        // Runs the program for real so a test can wait for its exit and look at what it made; only
        // a positive pid counts as started.
        pid = platform::StartProcess(platform::ToUtf8(program), {});
        return pid > 0;
    }
    bool starts = true;
    bool realStart = false;
    pid_t pid = -1;

private:
    Log& m_log;
};

// Pauses in the log among the other calls, without waiting.
class LoggingClock : public platform::ManualClock {
public:
    explicit LoggingClock(Log& log) : m_log(log) {}
    void SleepMs(int ms) override
    {
        m_log.push_back("sleep " + std::to_string(ms));
        // ManualClock is assumed to return without waiting, so a test can see the pause in the log
        // without sitting it out.
        ManualClock::SleepMs(ms);
    }

private:
    Log& m_log;
};

class UpdateTasksTest : public ::testing::Test {
protected:
    // One server and its file root serve every test in the suite; each location name is used once
    // per test, and each test has its own local folder.
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<TempFolder>();
        s_server = std::make_unique<TestServer>(s_root->Path());
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_root.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->Running());
        // The trailing '/' lets Downloads() be joined directly to a file or folder name, as the
        // stale files below are.
        m_host.sources.downloadFolder = m_local.WPath() + L"/data/temp/";
        m_host.sources.programFolder = m_local.WPath() + L"/program/";
        // Two seconds keeps failing transfers short; the silent-server test raises it again.
        m_tasks.TransferOptions().stallTimeout = std::chrono::milliseconds(2000);
    }

    // Runs a task as the worker does, then each task that a transfer's end queues.
    void Run(int task)
    {
        m_tasks.RunTask(task);
        RunEnded();
    }
    // The idle predicate also counts an open question as idle, so the loop can return while
    // UpdateTasks stays busy until the question is answered.
    void RunEnded()
    {
        // An open question keeps the tasks busy until it is answered.
        while (std::optional<int> next = m_host.NextEnded([this] { return !m_tasks.Busy() || m_host.open; }))
            m_tasks.RunTask(*next);
    }

    // A folder of the server standing for one update location; returns its base address.
    static std::wstring Location(const std::string& name) { return s_server->Base() + L"/" + platform::FromUtf8(name) + L"/"; }
    // Creates the location folder if needed and returns the file's path on disk, which the server
    // then serves.
    static std::string Served(const std::string& location, const std::string& file)
    {
        MakeDirs(s_root->Path() + "/" + location);
        return s_root->Path() + "/" + location + "/" + file;
    }
    std::string Downloads() const { return platform::ToUtf8(m_host.sources.downloadFolder); }
    // What the download folder holds, with the random part of each download's folder name cut.
    std::map<std::string, std::string> DownloadsSnapshot() const
    {
        // Assumes each top-level folder name ends in six random characters. For example,
        // "software-2.0-" followed by six characters shows as "software-2.0-*", and the paths
        // below it are kept.
        std::map<std::string, std::string> shown;
        for (const auto& [path, kind] : Snapshot(Downloads())) {
            const size_t slash = path.find('/');
            const std::string top = path.substr(0, slash);
            shown[top.substr(0, top.size() - 6) + "*" + (slash == std::string::npos ? "" : path.substr(slash))] = kind;
        }
        return shown;
    }

    static std::string Script(const std::string& proof)
    {
        // The script writes its proof next to itself, so the proof shows it ran inside its
        // download folder.
        return "#!/bin/sh\necho \"" + proof + "\" > \"$(dirname \"$0\")/proof.txt\"\n";
    }

    static std::unique_ptr<TempFolder> s_root;
    static std::unique_ptr<TestServer> s_server;
    TempFolder m_local;
    Log m_log;
    RecordingHost m_host { m_log };
    RecordingDevice m_device { m_log };
    RecordingShell m_shell { m_log };
    LoggingClock m_clock { m_log };
    // Declared after the fakes it holds references to, so they are constructed before it and
    // destroyed after it.
    UpdateTasks m_tasks { m_host, m_device, m_shell, m_clock };
};

std::unique_ptr<TempFolder> UpdateTasksTest::s_root;
std::unique_ptr<TestServer> UpdateTasksTest::s_server;

} // namespace

TEST_F(UpdateTasksTest, SoftwareCheckDownloadsWhenTheOfferIsNewer)
{
    struct Case {
        const char* local;
        const char* offered;
        Log expected;
        const char* served = nullptr;  // the version file, when not just the offered version
    };
    // Entries ending in '-' are completed with the offered version in the loop below.
    const Log hands = { "kill timer 200", "agree? Keyboard-Software-", "start Keyboard-Software-", "end" };
    // The expected results include "1.2" → "1.10" and "1.0" → "1.0.0" as newer, and "1.0.4" as
    // not; an 11-character version file is ignored, and trailing blanks and line breaks are
    // trimmed.
    const Case cases[] = {
        { "1.0.5", "1.0.6", hands },
        { "1.0.5", "1.0.5", { "kill timer 200" } },
        { "1.2", "1.10", hands },
        { "1.0", "1.0.0", hands },
        { "1.0.5", "1.0.4", { "kill timer 200" } },
        { "1.0.5", "12345678901", { "kill timer 200" } },  // 11 characters: ignored
        { "1.0.5", "1.0.7", hands, "1.0.7 \r\n" },           // trailing blanks and line break trimmed
    };
    // Each case gets its own server folder, so no case can pick up another case's files.
    int n = 0;
    for (const Case& c : cases) {
        const std::string location = "software" + std::to_string(n++);
        const std::string program = std::string("Keyboard-Software-") + c.offered;
        WriteFile(Served(location, "version"), c.served ? c.served : c.offered);
        ASSERT_TRUE(WriteZip(Served(location, program + ".zip"), { { program, Script("unused") } }));
        m_log.clear();
        m_host.sources.softwareVersion = platform::FromUtf8(c.local);
        m_host.sources.software.url = Location(location);

        Run(UpdateTasks::kSoftwareCheck);

        Log expected = c.expected;
        for (std::string& line : expected)
            if (line.back() == '-')
                line += c.offered;
        EXPECT_EQ(m_log, expected) << c.local << " vs " << c.offered;
        // The offered version is only kept when it has at most 10 characters, so the 11-character
        // case is not checked.
        if (std::string(c.offered).size() <= 10) {
            EXPECT_EQ(m_tasks.OfferedSoftwareVersion(), platform::FromUtf8(c.offered));
        }
    }
}

TEST_F(UpdateTasksTest, FirmwareCheckReadsTheKeyboardsHexDigitsAsDecimal)
{
    struct Case {
        int keyboard;
        const char* offered;
        Log expected;
    };
    // 0x0105 read as decimal digits is 105, which is older than 106; 0x010A is expected to read as
    // 10, which is older than 11. A failed read stops after the query, and an over-long offer
    // stops before the device is even read. The queued task is the firmware download.
    const Case cases[] = {
        { 0x0105, "106", { "read firmware", "firmware status 1", "queue 15" } },
        { 0x0105, "105", { "read firmware" } },
        { 0x010A, "11", { "read firmware", "firmware status 1", "queue 15" } },  // "10a" reads as 10
        { -1, "106", { "read firmware" } },     // the query failed
        { 0x0105, "12345678901", {} },
        { 0x0105, "106\n", { "read firmware", "firmware status 1", "queue 15" } },
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string location = "firmware" + std::to_string(n++);
        WriteFile(Served(location, "version"), c.offered);
        m_log.clear();
        m_device.version = c.keyboard;
        m_host.sources.firmware.url = Location(location);
        Run(UpdateTasks::kFirmwareCheck);
        EXPECT_EQ(m_log, c.expected) << c.keyboard << " vs " << c.offered;
        std::string offered = c.offered;
        // Only trailing line breaks are removed, matching what the tasks are expected to keep as
        // the offered version.
        offered.erase(offered.find_last_not_of('\n') + 1);
        // An offer longer than 10 characters is expected to be stored as empty.
        EXPECT_EQ(m_tasks.OfferedFirmwareVersion(), offered.size() <= 10 ? platform::FromUtf8(offered) : L"");
    }
}

TEST_F(UpdateTasksTest, SignedUpdateIsDownloadedUnpackedAndStarted)
{
    const SigningKey key;
    const std::string program = "FirmwareUpdateTool-201";
    const std::string archive = Served("signed", program + ".zip");
    // The program is stored without an execute bit, yet with the real shell it is expected to run
    // and write its proof.
    ASSERT_TRUE(WriteZip(archive, { { program, Script("the tool ran"), S_IFREG | 0644 }, { "readme.txt", "notes" } }));
    // The signature file ends with a line break, which must be accepted.
    WriteFile(Served("signed", program + ".zip.sig"), key.Sign(ReadFile(archive)) + "\n");
    WriteFile(Served("signed", "version"), "201");
    m_host.sources.firmware = { Location("signed"), platform::FromUtf8(key.publicBase64) };
    // 0x0200 read as decimal digits is 200, below the offered 201.
    m_device.version = 0x0200;
    m_shell.realStart = true;

    Run(UpdateTasks::kFirmwareCheck);
    ASSERT_EQ(m_log, (Log { "read firmware", "firmware status 1", "queue 15" }));
    Run(UpdateTasks::kFirmwareDownload);

    // A signed program starts without asking the user, and ending the process follows the start.
    EXPECT_EQ(m_log, (Log { "read firmware", "firmware status 1", "queue 15", "start " + program, "end" }));
    ASSERT_GT(m_shell.pid, 0);
    EXPECT_EQ(WaitForExit(m_shell.pid), 0);
    // The download's own folder holds the archive's files and what the program made.
    EXPECT_EQ(DownloadsSnapshot(), (std::map<std::string, std::string> {
                                       { "firmware-201-*", "dir" },
                                       { "firmware-201-*/" + program, "file:" + Script("the tool ran") },
                                       { "firmware-201-*/readme.txt", "file:notes" },
                                       { "firmware-201-*/proof.txt", "file:the tool ran\n" },
                                   }));
    // Progress values are expected to run from 0 to 100.
    const std::vector<int> progress = m_host.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(UpdateTasksTest, NothingStartsFromRefusedOrUnverifiedDownloads)
{
    const SigningKey key;
    const SigningKey otherKey;
    struct Case {
        const char* why;
        std::vector<ZipEntry> entries;
        // An empty signature function means the case gets no .sig file; an empty tamper function
        // means the archive is served as packed.
        std::function<std::string(const std::string& archiveBytes)> signature;  // empty: no .sig file
        std::function<std::string(const std::string& archiveBytes)> tamper;     // what the server serves instead
        std::string pubkey;
    };
    const std::string program = "Keyboard-Software-1.0.1";
    const std::vector<ZipEntry> good { { program, Script("ran") } };
    auto sign = [&](const std::string& b) { return key.Sign(b); };
    // The cases with a key use a valid or invalid signature, a valid or invalid key, or a signed
    // archive whose entry is unsafe. The cases without a key use an archive that is missing, not a
    // zip, holds a link, or has damaged data past the program.
    const Case cases[] = {
        { "signed by another key", good, [&](const std::string& b) { return otherKey.Sign(b); }, {}, key.publicBase64 },
        { "archive altered after signing", good, sign,
          [](std::string b) {  // still a sound archive: one byte of archive comment added
              // In an archive without a comment, the last two bytes are the end record's comment
              // length; setting it to 1 and appending one byte keeps the archive valid while the
              // signed bytes no longer match.
              b[b.size() - 2] = 1;
              return b + "x";
          },
          key.publicBase64 },
        { "no signature beside the archive", good, {}, {}, key.publicBase64 },
        { "signature that is no base64", good, [](const std::string&) { return std::string("%%%"); }, {}, key.publicBase64 },
        { "configured key that is no key", good, sign, {}, "c2hvcnQ=" },
        { "signed archive with an entry leaving the folder", { { program, "x" }, { "../escape", "x" } }, sign, {},
          key.publicBase64 },
        { "unsigned archive with a symbolic link", { { program, "/bin/sh", S_IFLNK | 0777 } }, {}, {}, "" },
        { "archive that is no zip", good, {}, [](const std::string&) { return std::string("<html>oops</html>"); }, "" },
        { "archive missing on the server", {}, {}, {}, "" },
        { "archive with damaged data after the program", { { program, Script("ran") }, { "data.txt", "PAYLOAD-CONTENT", 0, true } },
          {},
          [](std::string b) {
              ReplaceAll(b, "PAYLOAD-CONTENT", "PAYLOAD-CONTENX");
              return b;
          },
          "" },
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string location = "refused" + std::to_string(n++);
        const std::string archive = Served(location, program + ".zip");
        WriteFile(Served(location, "version"), "1.0.1");
        // Empty entries leave no archive on the server at all.
        if (!c.entries.empty()) {
            ASSERT_TRUE(WriteZip(archive, c.entries)) << c.why;
            const std::string bytes = ReadFile(archive);
            if (c.signature)
                WriteFile(archive + ".sig", c.signature(bytes));
            if (c.tamper)
                WriteFile(archive, c.tamper(bytes));
            else
                WriteFile(archive, bytes);
        }
        m_log.clear();
        m_host.sources.softwareVersion = L"1.0.0";
        m_host.sources.software = { Location(location), platform::FromUtf8(c.pubkey) };
        Run(UpdateTasks::kSoftwareCheck);

        // Every case stops after setting the status: no question, no start, no end. This holds for
        // the unsigned cases too, where an acceptable archive would have led to a question.
        EXPECT_EQ(m_log, (Log { "kill timer 200", "software status 1" })) << c.why;
        EXPECT_TRUE(Snapshot(Downloads()).empty()) << c.why;
        // The button shows a percentage only between 0 and 100: it keeps none.
        const std::vector<int> progress = m_host.Progress();
        // The streamed message is only evaluated when the expectation fails, and that implies the
        // list is not empty, so back() is safe there.
        EXPECT_TRUE(progress.empty() || progress.back() == 0 || progress.back() == 100)
            << c.why << ": the button keeps " << progress.back() << "%";
        // Checks that "../escape" did not land one level above the download folder.
        EXPECT_FALSE(Exists(m_local.Path() + "/data/escape")) << c.why;
    }
}

TEST_F(UpdateTasksTest, UnsignedProgramStartsOnlyWithTheUsersAgreement)
{
    const std::string program = "Keyboard-Software-3.0";
    WriteFile(Served("unsigned", "version"), "3.0");
    ASSERT_TRUE(WriteZip(Served("unsigned", program + ".zip"), { { program, Script("ran") } }));
    m_host.sources.softwareVersion = L"2.0";
    m_host.sources.software.url = Location("unsigned");
    // The question is declined this time; a later run will agree.
    m_host.agree = false;

    Run(UpdateTasks::kSoftwareCheck);

    EXPECT_EQ(m_log, (Log { "kill timer 200", "agree? " + program, "software status 1" }));
    // A declined download leaves nothing in the download folder.
    EXPECT_TRUE(Snapshot(Downloads()).empty());  // declined: nothing of it stays

    // The button queues the download again; this time the user agrees.
    m_log.clear();
    m_host.agree = true;
    Run(UpdateTasks::kSoftwareDownload);
    // Unlike the check, the button's run does not kill the timer and does not set a status; it
    // asks again.
    EXPECT_EQ(m_log, (Log { "agree? " + program, "start " + program, "end" }));
}

// The question does not hold the worker: the run that asks returns at once, the button starts
// nothing new while it is open, and the answer comes back as a later run of the task.
TEST_F(UpdateTasksTest, TheQuestionDoesNotHoldTheWorker)
{
    const std::string program = "Keyboard-Software-3.1";
    WriteFile(Served("asked", "version"), "3.1");
    ASSERT_TRUE(WriteZip(Served("asked", program + ".zip"), { { program, Script("ran") } }));
    m_host.sources.softwareVersion = L"2.0";
    m_host.sources.software.url = Location("asked");
    // The question stays open until the test calls m_host.open.
    m_host.keepOpen = true;

    Run(UpdateTasks::kSoftwareCheck);
    EXPECT_EQ(m_log, (Log { "kill timer 200", "agree? " + program }));
    ASSERT_TRUE(m_host.open);
    EXPECT_TRUE(m_tasks.Busy());
    m_log.clear();
    // Run straight rather than through Run, because RunEnded would return at once while the
    // question is open.
    m_tasks.RunTask(UpdateTasks::kSoftwareDownload);  // the button while the question is open
    EXPECT_TRUE(m_log.empty()) << "another download replaced the one asked about";

    // The callback is cleared before it is called, so RunEnded's idle predicate no longer treats
    // the tasks as waiting on a question.
    std::exchange(m_host.open, nullptr)(true);
    // The answer is expected to come back as an ended transfer whose next run starts the program.
    RunEnded();
    EXPECT_EQ(m_log, (Log { "start " + program, "end" }));
    EXPECT_FALSE(m_tasks.Busy());
}

// The upgrade buttons' downloads tell the user when nothing came of them; the checks' own
// downloads stay silent, and so does a download the user declined to start.
TEST_F(UpdateTasksTest, FailedDownloadsTheUserAskedForAreReported)
{
    WriteFile(Served("broken", "version"), "1.0.1");
    // The archive is a page rather than a zip, so each download of it fails.
    WriteFile(Served("broken", "Keyboard-Software-1.0.1.zip"), "<html>oops</html>");
    m_host.sources.softwareVersion = L"1.0.0";
    m_host.sources.software.url = Location("broken");
    Run(UpdateTasks::kSoftwareCheck);
    EXPECT_EQ(m_log, (Log { "kill timer 200", "software status 1" }));
    m_log.clear();
    // Only the button's download reports the failure, after setting the status again.
    Run(UpdateTasks::kSoftwareDownload);
    EXPECT_EQ(m_log, (Log { "software status 1", "software failed" }));

    const std::string tool = "FirmwareUpdateTool-106";
    WriteFile(Served("tool", "version"), "106");
    WriteFile(Served("tool", tool + ".zip"), "<html>oops</html>");
    m_host.sources.firmware.url = Location("tool");
    m_device.version = 0x0105;
    m_log.clear();
    Run(UpdateTasks::kFirmwareCheck);
    // The check's download fails silently.
    Run(UpdateTasks::kFirmwareDownload);  // queued by the check
    EXPECT_EQ(m_log, (Log { "read firmware", "firmware status 1", "queue 15" }));
    m_log.clear();
    Run(UpdateTasks::kFirmwareDownload);  // the button
    // The button's failing firmware download logs only the report, with no status line.
    EXPECT_EQ(m_log, (Log { "firmware failed" }));

    // A valid unsigned tool now; declining it must not be reported as a failed download.
    ASSERT_TRUE(WriteZip(Served("tool", tool + ".zip"), { { tool, Script("ran") } }));
    m_host.agree = false;
    m_log.clear();
    Run(UpdateTasks::kFirmwareDownload);
    EXPECT_EQ(m_log, (Log { "agree? " + tool }));
}

TEST_F(UpdateTasksTest, EachDownloadHasAFolderOfItsOwn)
{
    // A declined unsigned firmware tool and stale programs of earlier runs must not stand
    // beside (or in for) the signed program, which starts without asking.
    const SigningKey key;
    const std::string tool = "FirmwareUpdateTool-300";
    WriteFile(Served("tool", "version"), "300");
    // The unsigned tool also carries a loader configuration and a library, which would sit beside
    // the signed program if both downloads shared a folder.
    ASSERT_TRUE(WriteZip(Served("tool", tool + ".zip"), { { tool, "x" }, { "loader.conf", "evil" }, { "lib/evil.so", "evil" } }));
    const std::string program = "Keyboard-Software-2.0";
    const std::string archive = Served("app", program + ".zip");
    WriteFile(Served("app", "version"), "2.0");
    ASSERT_TRUE(WriteZip(archive, { { program, Script("ran") } }));
    WriteFile(archive + ".sig", key.Sign(ReadFile(archive)));
    // Leftovers from earlier runs: a folder whose name matches the new download's pattern, and a
    // program file of the same name at the top of the download folder.
    MakeDirs(Downloads() + "software-2.0-oldrun");
    WriteFile(Downloads() + "software-2.0-oldrun/stale.so", "stale");
    WriteFile(Downloads() + program, "stale program");
    m_host.sources.softwareVersion = L"1.0";
    m_host.sources.software = { Location("app"), platform::FromUtf8(key.publicBase64) };
    m_host.sources.firmware.url = Location("tool");
    m_device.version = 0x100;
    m_host.agree = false;

    Run(UpdateTasks::kFirmwareCheck);
    Run(UpdateTasks::kFirmwareDownload);
    Run(UpdateTasks::kSoftwareCheck);

    // The signed program starts without a question, after the declined tool's question.
    EXPECT_EQ(m_log, (Log { "read firmware", "firmware status 1", "queue 15", "agree? " + tool, "kill timer 200",
                            "start " + program, "end" }));
    // Only the new software download's folder remains; the declined tool, the stale folder and the
    // stale program are all gone.
    EXPECT_EQ(DownloadsSnapshot(), (std::map<std::string, std::string> {
                                       { "software-2.0-*", "dir" },
                                       { "software-2.0-*/" + program, "file:" + Script("ran") },
                                   }));
}

TEST_F(UpdateTasksTest, WithAKeyOnlyANewerSoftwareVersionIsFetched)
{
    const SigningKey key;
    struct Case {
        const char* local;
        const char* offered;
        bool keyed;
        bool fetched;
    };
    const Case cases[] = {
        { "1.2.3", "1.0", true, false },    // an older signed release
        { "1.2.3", "1.2.3.0", true, false },  // the same release
        { "1.2", "1.10", true, true },
        { "1.2.3", "1.3", true, true },
        { "1.2.3", "1.0", false, true },  // without a key the user is asked first
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string location = "keyed" + std::to_string(n++);
        const std::string program = std::string("Keyboard-Software-") + c.offered;
        const std::string archive = Served(location, program + ".zip");
        WriteFile(Served(location, "version"), c.offered);
        ASSERT_TRUE(WriteZip(archive, { { program, Script("ran") } }));
        WriteFile(archive + ".sig", key.Sign(ReadFile(archive)));
        m_host.sources.softwareVersion = platform::FromUtf8(c.local);
        m_host.sources.software = { Location(location), c.keyed ? platform::FromUtf8(key.publicBase64) : L"" };

        // Both the start-up check and the button are expected to follow the same rule.
        for (int task : { UpdateTasks::kSoftwareCheck, UpdateTasks::kSoftwareDownload }) {  // at start, then the button
            m_log.clear();
            Run(task);
            Log expected;
            if (task == UpdateTasks::kSoftwareCheck)
                expected.push_back("kill timer 200");
            // The question is asked only for unkeyed downloads that are fetched.
            if (c.fetched && !c.keyed)
                expected.push_back("agree? " + program);
            if (c.fetched)
                expected.insert(expected.end(), { "start " + program, "end" });
            EXPECT_EQ(m_log, expected) << c.local << " vs " << c.offered << " task " << task;
        }
    }
}

TEST_F(UpdateTasksTest, SilentServerNeverHoldsUpTheWorker)
{
    // Without its own threads a check would sit out the minute of stall timeout here.
    m_tasks.TransferOptions().stallTimeout = std::chrono::seconds(60);
    // Both sources point at a path where the server never answers.
    m_host.sources.software.url = s_server->Base() + L"/silent?";
    m_host.sources.firmware.url = s_server->Base() + L"/silent?";
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    // Both checks run on a separate thread, so a check that blocked would show up as a timeout
    // instead of hanging the test.
    std::thread worker([&] {
        m_tasks.RunTask(UpdateTasks::kSoftwareCheck);
        m_tasks.RunTask(UpdateTasks::kFirmwareCheck);
        std::lock_guard lock(mutex);
        returned = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // The checks must return within 20 seconds even though their transfers could stall for 60.
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return returned; }));
    }
    EXPECT_TRUE(m_tasks.Busy());
    // Shutting down ends the transfers; their tasks then find nothing to act on.
    m_tasks.StopTransfers();
    // Joined after StopTransfers, as on shutdown.
    worker.join();
    // The ended transfers' tasks still run, and the log shows they act on nothing.
    RunEnded();
    EXPECT_EQ(m_log, (Log { "kill timer 200" }));
    EXPECT_FALSE(m_tasks.Busy());
}

TEST_F(UpdateTasksTest, UnsafeOfferedVersionIsNeverUsedInNames)
{
    // Versions with path separators, a space or a line break must not be used to build any file or
    // folder name.
    for (const char* offered : { "../../x", "a/b", "1.0 x", "1.0\nx" }) {
        const std::string location = "unsafe";
        WriteFile(Served(location, "version"), offered);
        m_log.clear();
        m_host.sources.softwareVersion = L"0.1";
        m_host.sources.software.url = Location(location);
        // The snapshot covers the whole local folder, not only the download folder.
        const auto before = Snapshot(m_local.Path());
        Run(UpdateTasks::kSoftwareCheck);
        // The status is still set; the check only stops at naming and writing.
        EXPECT_EQ(m_log, (Log { "kill timer 200", "software status 1" })) << offered;
        EXPECT_EQ(Snapshot(m_local.Path()), before) << offered;
    }
}

TEST_F(UpdateTasksTest, FirmwareToolStartClosesTheKeyboardAndDetectsAgainWhenItFails)
{
    // The firmware tool is looked up by the file name configured in firmwareFile, inside the
    // program folder's firmware subfolder.
    const std::string toolFolder = m_local.Path() + "/program/firmware";
    MakeDirs(toolFolder);
    WriteFile(toolFolder + "/FwTool", Script("x"));
    struct Case {
        const char* file;
        bool starts;
        Log expected;
    };
    // A successful start closes the keyboard, starts the tool and ends the process. A failed start
    // pauses for 2000 ms through the clock and then runs detection again. A missing or empty file
    // name does nothing at all.
    const Case cases[] = {
        { "FwTool", true, { "close all", "start FwTool", "end" } },
        { "FwTool", false, { "close all", "start FwTool", "sleep 2000", "detect" } },
        { "Missing", true, {} },
        { "", true, {} },
    };
    for (const Case& c : cases) {
        m_log.clear();
        m_shell.starts = c.starts;
        m_host.sources.firmwareFile = platform::FromUtf8(c.file);
        // The task is expected to report true in every case, even when it did nothing.
        EXPECT_TRUE(m_tasks.RunTask(UpdateTasks::kFirmwareToolStart));
        EXPECT_EQ(m_log, c.expected) << c.file << " starts " << c.starts;
    }
}

TEST(UpdateKeys, PubkeyAttributeIsReadFromTheConfiguration)
{
    TempFolder dir;
    const std::string config = dir.Path() + "/config.xml";
    struct Case {
        const char* configText;
        std::wstring softwareKey;
    };
    // Only the pubkey attribute of software/upgrade under a config root is read. A missing
    // attribute, a different root element or text that is not XML are all expected to give an
    // empty key.
    const Case cases[] = {
        { "<config><device.info/><software version='1.0'><website url='w'/><upgrade url='u' pubkey='S+k='/></software></config>",
          L"S+k=" },
        { "<config><software><upgrade url='u'/></software></config>", L"" },
        { "<other><software><upgrade pubkey='x'/></software></other>", L"" },
        { "not xml", L"" },
    };
    // One file path is rewritten for each case.
    for (const Case& c : cases) {
        WriteFile(config, c.configText);
        EXPECT_EQ(ReadSoftwareUpdateKey(platform::FromUtf8(config)), c.softwareKey) << c.configText;
    }
}
