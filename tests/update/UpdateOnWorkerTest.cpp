/*
 * Checks that update tasks running on the device worker do not hold up keyboard detection when the
 * update server never answers. The host sends queued tasks and ended transfers back into the
 * worker's own queues, and the worker hands update tasks to UpdateTasks through RunnerOf. A second
 * thread runs the worker for two cycles, and the main thread waits for them to finish.
 */
#include "TestSupport.h"

#include "device/Bytes.h"
#include "device/StackRig.h"
#include "platform/process/Shell.h"
#include "update/UpdateTasks.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using keystead::update::FirmwareDevice;
using keystead::update::UpdateHost;
using keystead::update::UpdateSources;
using keystead::update::UpdateTasks;
using keystead::update::UpgradeTarget;

using namespace updatetest;
namespace Task = keystead::device::Task;

namespace {

// The main window's part: update tasks go into the worker's queue.
class QueueingHost : public UpdateHost {
public:
    // The same URL serves as both the software and the firmware source.
    QueueingHost(keystead::device::WorkerQueues& queues, std::wstring url) : m_queues(queues), m_url(std::move(url)) {}
    UpdateSources GetUpdateSources() override
    {
        UpdateSources sources;
        sources.softwareVersion = L"1.0";
        sources.software.url = m_url;
        sources.firmware.url = m_url;
        return sources;
    }
    void KillTimer(int) override {}
    void SetUpgradeStatus(UpgradeTarget, int) override {}
    // Queued tasks and ended transfers go to the same queue the worker drains, so a transfer's end
    // shows up as a later task.
    void QueueTask(int task) override { m_queues.PushTask(task); }
    void TransferEnded(int task) override { m_queues.PushTask(task); }
    platform::WindowPoster* ProgressWindow() override { return nullptr; }
    // Any request to start a program is declined at once.
    void AskToStart(const std::wstring&, std::function<void(bool)> answered) override { answered(false); }
    void EndProcess() override {}

private:
    keystead::device::WorkerQueues& m_queues;
    std::wstring m_url;
};

// A version of -1 stands for a failed query, and detection does nothing.
struct NoKeyboardTool : FirmwareDevice {
    int ReadFirmwareVersion() override { return -1; }
    void CloseAll() override {}
    void RunDetection() override {}
};

struct NoShell : platform::Shell {
    bool Open(const std::wstring&) override { return false; }
    bool Start(const std::wstring&, const std::vector<std::wstring>&) override { return false; }
};

// The worker calls this for each update task it takes from its queue.
struct RunnerOf : keystead::device::UpdateTaskRunner {
    explicit RunnerOf(UpdateTasks& tasks) : tasks(tasks) {}
    void RunUpdateTask(int task) override { tasks.RunTask(task); }
    UpdateTasks& tasks;
};

} // namespace

TEST(UpdatesOnTheWorker, ASilentUpdateServerNeverDelaysTheKeyboard)
{
    TempFolder root;
    TestServer server(root.Path());
    ASSERT_TRUE(server.Running());
    devtest::StackRig rig(201, 0, false);
    // The trailing "?" makes whatever the tasks append to the URL part of a query on the silent
    // path.
    QueueingHost host(rig.queues, server.Base() + L"/silent?");
    NoKeyboardTool tool;
    NoShell shell;
    UpdateTasks tasks(host, tool, shell);
    // The stall timeout is longer than the 20-second wait, so detection can only succeed in time
    // if the check does not block the cycle.
    tasks.TransferOptions().stallTimeout = std::chrono::seconds(60);  // the server outlasts any wait here
    RunnerOf runner(tasks);
    rig.worker.SetUpdateTaskRunner(&runner);

    // Start-up queues the software check, then the first detection.
    rig.queues.PushTask(Task::SoftwareCheck);
    // The software check is queued ahead of detection, so a check that blocked would keep
    // detection from running.
    rig.queues.PushTask(Task::FirstDetection);
    std::mutex mutex;
    std::condition_variable changed;
    bool detected = false;
    std::thread worker([&] {
        // Two cycles are expected to handle the two queued tasks in order.
        rig.worker.Cycle();
        rig.worker.Cycle();
        std::lock_guard lock(mutex);
        detected = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return detected; }));
    }
    // The queue is copied before StopTransfers, because stopping may end the check's transfer and
    // queue its task after the ones detection queued.
    const std::deque<int> queued = rig.queues.Tasks();  // the check's end may follow
    // Stopping the transfers must come before join, so that the worker thread cannot stay waiting
    // on a transfer.
    tasks.StopTransfers();
    worker.join();
    EXPECT_TRUE(rig.worker.Flags().keyboardConnected);
    ASSERT_GE(queued.size(), 2u);
    // Detection is expected to queue the firmware check and then the page refresh, in that order.
    EXPECT_EQ(queued[0], Task::FirmwareCheck);
    EXPECT_EQ(queued[1], Task::RefreshPages);
}
