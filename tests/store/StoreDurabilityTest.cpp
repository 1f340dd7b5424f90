// A process killed at random moments: while creating the file, inside a transaction, during a
// commit. The file must always open afterwards with every table, and hold whole transactions.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <poll.h>
#include <unistd.h>
#include <sys/prctl.h>
#include <sys/wait.h>

using keystead::store::DataStore;
using keystead::store::KeyLightData;
using keystead::store::MacroRecordData;

using storetest::RawQuery;
using storetest::TempFolder;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEventsPerMacro = 5;
constexpr int kReplacedMacro = 1;
constexpr int kCustomColours = 8;
// A child waits this long for nothing but its own kill; the parent never waits this long.
constexpr auto kOrphanDeadline = std::chrono::seconds(60);
// All the waiting of one test together: a stuck child fails the test instead of hanging it.
constexpr auto kTestBudget = std::chrono::seconds(45);

// What is left of a test's budget, for one wait.
std::chrono::milliseconds Left(Clock::time_point deadline)
{
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

std::vector<MacroRecordData> EventsOf(int macroId, int value = 0x41)
{
    std::vector<MacroRecordData> events;
    for (int i = 0; i < kEventsPerMacro; ++i)
        events.push_back({0, macroId, 2, i, value, 10, L"ä" + std::to_wstring(i)});
    return events;
}

std::vector<KeyLightData> ColoursOf(int rgb)
{
    std::vector<KeyLightData> colours;
    for (int key = 0; key < kCustomColours; ++key)
        colours.push_back({0, 1, DataStore::kCustomLightId, 4 + key, rgb});
    return colours;
}

// One child process that the parent kills; it reports ints through a pipe.
class Child {
public:
    template <typename Body>
    explicit Child(Body body)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            body(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        m_fd = fds[0];
    }
    ~Child()
    {
        Kill();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Started() const { return m_pid > 0 && m_fd >= 0; }

    // The next report, or false when the child ended or kept silent for the timeout.
    bool Read(int& value, std::chrono::milliseconds timeout)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        return read(m_fd, &value, sizeof value) == sizeof value;
    }

    // Kills and reaps the child; true when the kill ended it (it did not stop by itself).
    bool Kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool reaped = waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped && WIFSIGNALED(status);
    }

    // Reports written before the kill.
    void Drain(std::set<int>& into)
    {
        int value = 0;
        while (Read(value, std::chrono::milliseconds(0)))
            into.insert(value);
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

void Report(int fd, int value)
{
    if (write(fd, &value, sizeof value) != sizeof value)
        _exit(3);
}

void RemoveDatabase(const std::filesystem::path& file)
{
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file.string() + suffix, ec);
}

std::string SchemaEntries(const std::filesystem::path& file)
{
    const std::vector<std::string> rows = RawQuery(file, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    return rows.empty() ? "none" : rows.front();
}

TEST(StoreDurability, KillWhileCreatingLeavesAFileThatOpensWithEveryTable)
{
    constexpr int kKills = 40;
    TempFolder dir;
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / "created.db";

    // Spread the kills over about twice the time one creation takes on this machine now.
    const auto before = Clock::now();
    {
        DataStore probe;
        ASSERT_TRUE(probe.OpenDatabaseFile((std::filesystem::path(dir.Path()) / "probe.db").wstring()));
    }
    const auto creation = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before);
    std::uniform_int_distribution<long> pause(0, std::max<long>(2 * creation.count(), 2000));
    std::mt19937 random(std::random_device{}());
    const auto deadline = Clock::now() + kTestBudget;

    for (int kill = 0; kill < kKills; ++kill) {
        RemoveDatabase(file);
        {
            Child child([&](int fd) {
                Report(fd, 1);
                DataStore store;
                Report(fd, store.OpenDatabaseFile(file.wstring()) ? 2 : 0);
                std::this_thread::sleep_for(kOrphanDeadline);
            });
            ASSERT_TRUE(child.Started());
            int started = 0;
            ASSERT_TRUE(child.Read(started, Left(deadline))) << "child did not start before kill " << kill;
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            child.Kill();
        }

        DataStore store;
        ASSERT_TRUE(store.OpenDatabaseFile(file.wstring())) << "after kill " << kill;
        EXPECT_NE(store.AddMacro(L"m"), 0) << "after kill " << kill;
        EXPECT_NE(store.AddProfile({0, L"p", L"", 0, 0}), 0) << "after kill " << kill;
        store.CloseDatabase();
        ASSERT_EQ(SchemaEntries(file), "17") << "after kill " << kill;
    }
}

// Child: replaces one macro's events and the custom colours, then commits a new macro's events
// and reports its id, over and over.
void WriteUntilKilled(const std::filesystem::path& file, int firstId, int fd)
{
    DataStore store;
    if (!store.OpenDatabaseFile(file.wstring()))
        _exit(2);
    const auto deadline = Clock::now() + kOrphanDeadline;
    for (int id = firstId; Clock::now() < deadline; ++id) {
        store.ReplaceMacroEvents(kReplacedMacro, EventsOf(kReplacedMacro, id));
        store.ReplaceKeyLights(ColoursOf(id));
        if (store.SaveMacroEvents(EventsOf(id)) == kEventsPerMacro)
            Report(fd, id);
    }
}

TEST(StoreDurability, KilledWriterNeverCorruptsOrLosesACommit)
{
    constexpr int kKills = 20;
    TempFolder dir;
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / "durable.db";
    std::mt19937 random(std::random_device{}());
    std::set<int> reported;
    const auto deadline = Clock::now() + kTestBudget;

    for (int kill = 0; kill < kKills; ++kill) {
        Child child([&](int fd) { WriteUntilKilled(file, (kill + 1) * 100000, fd); });
        ASSERT_TRUE(child.Started());
        // The writer is under way once it reports its first commit; then kill it after a random
        // number of further commits and a random pause, so the signal lands anywhere.
        int id = 0;
        ASSERT_TRUE(child.Read(id, Left(deadline))) << "no commit reported before kill " << kill;
        reported.insert(id);
        const int waitFor = std::uniform_int_distribution<int>(0, 6)(random);
        for (int n = 0; n < waitFor && child.Read(id, std::min(Left(deadline), std::chrono::milliseconds(2000))); ++n)
            reported.insert(id);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        EXPECT_TRUE(child.Kill()) << "writer stopped by itself";
        child.Drain(reported);

        ASSERT_EQ(RawQuery(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << "after kill " << kill;
        // A replacement leaves the old rows or the new ones, never none and never a mixture.
        EXPECT_EQ(RawQuery(file, "SELECT count(*), count(DISTINCT value) FROM t_macrorecord WHERE macro_id = 1"),
                  std::vector<std::string>{"5|1"}) << "after kill " << kill;
        EXPECT_EQ(RawQuery(file, "SELECT count(*), count(DISTINCT key_rgb) FROM t_key_light_data"),
                  std::vector<std::string>{"8|1"}) << "after kill " << kill;
    }

    // Every transaction is all or nothing, and every reported commit is there.
    std::map<int, int> stored;
    for (const std::string& row :
         RawQuery(file, "SELECT macro_id, count(*) FROM t_macrorecord WHERE macro_id > 1 GROUP BY macro_id")) {
        const size_t bar = row.find('|');
        stored[std::stoi(row.substr(0, bar))] = std::stoi(row.substr(bar + 1));
    }
    for (const auto& [macro, count] : stored)
        EXPECT_EQ(count, kEventsPerMacro) << "macro " << macro;
    for (int id : reported)
        EXPECT_EQ(stored.count(id), 1u) << "reported commit " << id << " is missing";
}

} // namespace
