#pragma once
#include "platform/net/HttpClient.h"
#include "platform/time/Clock.h"
#include "update/BackgroundJob.h"
#include "update/Unzip.h"
#include "update/UpdateHost.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class Shell;
class WindowPoster;
}

// The update tasks of the worker thread: software check (12), firmware check (13),
// software download and hand-over (14), firmware tool download and hand-over (15) and
// start of the firmware tool shipped with the program (16). One object lives in the main
// window; it owns the transfers and the offered versions until the next check.
//
// Transfers run on threads of their own, so a slow or silent server never delays the
// worker (and the keyboard's detection queued behind the software check). A task starts its
// transfer and returns; when the transfer has ended the host is told (TransferEnded) and
// queues the task again, which then takes the result and acts on it on the worker thread.
//
// A downloaded program is started only from a complete download that unpacked cleanly
// into a fresh folder of its own, and only when its archive carries a valid signature (when
// a key is configured) or the user agreed (when none is). The question does not hold the
// worker: its answer comes back as a later run of the task, as a transfer's end does. With a
// key, an offered software version that is not newer than the running one is never fetched.
namespace keystead::update {

class UpdateTasks {
public:
    static constexpr int kSoftwareCheck = 12;
    static constexpr int kFirmwareCheck = 13;
    static constexpr int kSoftwareDownload = 14;
    static constexpr int kFirmwareDownload = 15;
    static constexpr int kFirmwareToolStart = 16;
    static constexpr int kCheckTimerId = 200;
    static constexpr size_t kMaxVersionLength = 10;

    // `clock` times the pause before the keyboard is looked for again.
    UpdateTasks(UpdateHost& host, FirmwareDevice& device, platform::Shell& shell,
                platform::Clock& clock = platform::SystemClock());
    // Stops the transfers and waits for their threads.
    ~UpdateTasks();
    UpdateTasks(const UpdateTasks&) = delete;
    UpdateTasks& operator=(const UpdateTasks&) = delete;

    // Runs one of the tasks above; false for any other task number. Tasks 12 to 15 start
    // their transfer when none runs, or take the ended transfer's result and act on it. A
    // software download's end comes back as task 12, which runs without a keyboard.
    bool RunTask(int task);

    // True while a transfer runs, its result waits for its task, or a question for its answer.
    bool Busy() const;
    // Ends every running transfer and fails every later one (shutting down).
    void StopTransfers();

    const std::wstring& OfferedSoftwareVersion() const { return m_offeredSoftware; }
    const std::wstring& OfferedFirmwareVersion() const { return m_offeredFirmware; }

    // The size and time limits given to every transfer that starts from now on.
    platform::HttpOptions& TransferOptions() { return m_transferOptions; }
    UnzipLimits& Unpacking() { return m_unzipLimits; }

private:
    // A download that unpacked: the folder made for it and the program in it.
    struct Fetched {
        bool ok = false;
        bool verified = false;  // the archive's signature matched the configured key
        std::string folder;
        std::string program;
    };
    // What one kind of download needs of its own.
    struct Channel {
        platform::HttpClient checkHttp;
        platform::HttpClient downloadHttp;
        BackgroundJob<std::wstring> check;
        BackgroundJob<Fetched> download;
        bool userAsked = false;  // the running download's failure is the user's to hear of
        std::optional<Fetched> awaitingAnswer;  // unpacked, unsigned, the user not answered yet
    };
    enum class HandOverResult { Started, NotStarted, Asked };
    struct DownloadPlan {
        UpdateSource source;
        std::string downloadFolder;
        std::string kind;     // "software" or "firmware": the download folders' prefix
        std::wstring stem;    // the program's name before the version
        std::wstring version;
        UnzipLimits limits;
        platform::WindowPoster* progress = nullptr;
    };

    void CheckSoftware(bool answersEnd);
    void CheckFirmware(bool answersEnd);
    // False when no download could be started.
    bool DownloadSoftware();
    bool DownloadFirmwareTool(bool answersEnd);
    bool StartFirmwareTool();
    // Called on a transfer's thread when it ended; the run of `task` that answers is counted.
    void ReportEnd(int task);
    bool TakeEnd(int task);

    void StartCheck(Channel& channel, const std::wstring& address, int task);
    bool StartDownload(Channel& channel, const UpdateSource& source, const std::wstring& downloadFolder, bool software,
                       const std::wstring& version, int task);
    void DecideSoftware(std::wstring text);
    void FinishSoftwareDownload(const Fetched& fetched);
    // The end of a download: tells the user of a failed one they asked for.
    void DownloadEnded(Channel& channel, UpgradeTarget target, bool fetched);
    void DecideFirmware(std::wstring text);
    static Fetched Fetch(platform::HttpClient& http, const DownloadPlan& plan);
    static bool FetchVerifiedArchive(platform::HttpClient& http, const std::wstring& address, const std::string& archive,
                                     const DownloadPlan& plan);
    // Starts the program when it is signed; asks the user when it is not (`task` brings the answer).
    HandOverResult HandOver(Channel& channel, const Fetched& fetched, int task);
    bool StartProgram(const Fetched& fetched);
    // The run of `task` that brings the user's answer; false when none waited for it.
    bool TakeAnswer(int task);

    UpdateHost& m_host;
    FirmwareDevice& m_device;
    platform::Shell& m_shell;
    platform::Clock& m_clock;
    platform::HttpOptions m_transferOptions;
    UnzipLimits m_unzipLimits;
    std::wstring m_offeredSoftware;
    std::wstring m_offeredFirmware;
    bool m_firmwareQueuedByCheck = false;  // the next firmware download is the check's, not the user's
    std::mutex m_endsMutex;
    std::map<int, int> m_endsToCome;  // task -> ends reported and not yet answered
    std::map<int, bool> m_answers;    // task -> the user's answer to its question, not yet acted on
    // Last, so their threads end before anything they use goes.
    Channel m_software;
    Channel m_firmware;
};

// True for an offered version text usable in file names and addresses: 1 to 10
// characters of letters, digits, '.', '-', '_' and '+'.
bool IsSafeVersionText(std::wstring_view version);

} // namespace keystead::update
