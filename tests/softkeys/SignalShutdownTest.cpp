/*
 * Runs the signal child program as a separate process and reads its standard output through a
 * pipe. In the crash cases the child crashes by itself after "ready". The test then checks the
 * exit signal, and checks the log file the child's devices wrote: the key was down, the last
 * reports release everything and the last control entry is the empty table. The stop cases send
 * terminal stop signals and use WUNTRACED waits to see the stop. They check the order of the hook
 * output and, under a key load, that everything is released each time the process stops.
 */
#include "support/SoftKeyLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The signal child, its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;

    // The child's standard output is the pipe's write end and the child closes the read end; the
    // parent keeps only the read end in out.
    Child(const std::string& mode, const std::string& log)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Copies are needed because argv takes non-const char pointers.
        std::string program = SOFTKEYS_SIGNAL_CHILD;
        std::string m = mode;
        std::string l = log;
        char* argv[] = {program.data(), m.data(), l.data(), nullptr};
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Without closing the parent's write end, read would never see end of file and Says would
        // block forever once the child died without saying the word.
        close(fds[1]);
        out = fds[0];
    }
    ~Child() { close(out); }

    // Reads until the child has said `word` (true) or its output ends.
    bool Says(const std::string& word)
    {
        char buf[256];
        ssize_t n;
        // The search runs on everything read so far, so a word split across two reads, or one read
        // by an earlier call, is still found.
        while (said.find(word) == std::string::npos && (n = read(out, buf, sizeof(buf))) > 0)
            said.append(buf, static_cast<size_t>(n));
        return said.find(word) != std::string::npos;
    }
    // Accumulates across calls and is never cleared.
    std::string said;
};

struct CrashCase {
    const char* name;
    const char* mode;
    // The signal expected to end the child.
    int endsBy;
};

class CrashShutdownTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashShutdownTest, DevicesEndWithEverythingReleasedAndEmptyTable)
{
    const auto& c = GetParam();
    // The process id and case name keep logs of runs and cases apart; removing first keeps a stale
    // log from passing the checks.
    const fs::path log = fs::temp_directory_path() / ("keystead-signal-" + std::to_string(getpid()) + c.name);
    fs::remove(log);
    Child child(c.mode, log.string());
    ASSERT_TRUE(child.Says("ready\n")) << child.said;
    int status = 0;
    // Blocks until the child ends by itself; nothing here kills it.
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.endsBy);

    const auto lines = softkeylog::Read(log.string());
    fs::remove(log);
    // The key was down (usage 4) before the end ...
    EXPECT_NE(std::find(lines.reports.begin(), lines.reports.end(), softkeylog::KeyDown(4)), lines.reports.end());
    // ... and the devices' last word releases everything and empties the key table.
    EXPECT_TRUE(softkeylog::EndsReleased(lines));
    ASSERT_FALSE(lines.controls.empty());
    // The last control entry must be the empty key table.
    EXPECT_EQ(lines.controls.back(), softkeylog::kEmptyTable);
}

INSTANTIATE_TEST_SUITE_P(Endings, CrashShutdownTest,
                         ::testing::Values(CrashCase{"Segfault", "segv", SIGSEGV}, CrashCase{"Abort", "abort", SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StopSignalTest, SuspendHooksRunBeforeTheStopAndResumeHooksAfterTheContinue)
{
    // Each stop signal gets a fresh child.
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        Child child("stop", "");
        ASSERT_TRUE(child.Says("ready\n")) << child.said;
        kill(child.pid, sig);
        int status = 0;
        // WUNTRACED makes waitpid return on the stop, not only on exit.
        ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
        EXPECT_TRUE(WIFSTOPPED(status)) << strsignal(sig);
        // The suspend hook wrote before the process stopped, so its output is already in the pipe.
        EXPECT_TRUE(child.Says("suspend\n"));
        EXPECT_EQ(child.said.find("resume"), std::string::npos);
        kill(child.pid, SIGCONT);
        // The full expected order: suspend, then resume only after SIGCONT.
        EXPECT_TRUE(child.Says("suspend\nresume\n")) << child.said;
        // The stop child loops in pause forever, so it is killed and then reaped.
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
}

// Stops arrive while the key is pressed and released without pause: once the process has
// stopped, the stop handler's release of everything is the virtual device's last report.
TEST(StopSignalTest, NothingIsPressedAfterTheStopReleasesEverythingUnderLoad)
{
    const fs::path log = fs::temp_directory_path() / ("keystead-stopload-" + std::to_string(getpid()));
    fs::remove(log);
    Child child("stopload", log.string());
    ASSERT_TRUE(child.Says("ready\n")) << child.said;
    softkeylog::ReportTail tail(log.string());
    // Each of the 500 rounds stops and continues the same child.
    constexpr int kStops = 500;
    int heldThroughStop = 0;
    for (int i = 0; i < kStops; ++i) {
        // Key events are in flight again before each stop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits up to 30 s for new log reports, so that key events are flowing again after the
        // last SIGCONT; the stop is sent even if the wait runs out.
        while (!tail.ReadNew(4) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(child.pid, SIGTSTP);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        // Picks up what the child logged before it stopped.
        tail.ReadNew(4);
        // A stop counts as held when the log's tail does not end with everything released.
        heldThroughStop += tail.EndsReleased() ? 0 : 1;
        kill(child.pid, SIGCONT);
    }
    EXPECT_EQ(heldThroughStop, 0) << "of " << kStops << " stops";
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    fs::remove(log);
}

} // namespace
