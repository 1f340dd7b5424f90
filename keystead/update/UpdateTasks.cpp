/*
 * Runs the update tasks on the worker thread: each network transfer goes to a BackgroundJob, and
 * its result is picked up by a later run of the same task number. A transfer's end is counted in
 * m_endsToCome before the host is told. A user's answer to the start question is stored in
 * m_answers. Both are kept under m_endsMutex, so RunTask can tell apart a run that brings an
 * answer, one that brings an end and a fresh request, checked in that order. Fetch works only on
 * its copied DownloadPlan and keeps a fresh folder only when it holds the named program. HandOver
 * starts that program, asking first when it is unsigned, and removes the folder whenever it is not
 * started.
 */
#include "update/UpdateTasks.h"

#include "platform/fs/FileTree.h"
#include "platform/instance/WindowPoster.h"
#include "platform/process/Shell.h"
#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"
#include "update/ArchiveSignature.h"
#include "update/VersionCompare.h"
#include "xml/XmlDocument.h"

#include <cstdio>
#include <optional>
#include <utility>

using keystead::base::CreateDirectoryPath;

using keystead::xml::LeadingInt;

namespace keystead::update {

namespace {

// The program inside each archive is named stem plus offered version, and names starting with the
// stem are cleared from the download folder before a new download.
constexpr const wchar_t* kSoftwareStem = L"Keyboard-Software-";
constexpr const wchar_t* kFirmwareStem = L"FirmwareUpdateTool-";
// Waited after a failed tool start before the closed keyboard is looked for again.
constexpr int kRedetectPauseMs = 2000;

// Only the length is checked here; the characters are checked later by IsSafeVersionText before
// the version reaches a file name.
bool HasVersionLength(const std::wstring& text)
{
    return !text.empty() && text.size() <= UpdateTasks::kMaxVersionLength;
}

// Version files often end with a line break.
std::wstring TrimTrailingBlanks(std::wstring text)
{
    // For "1.3\r\n" the end is the '3', leaving "1.3". A text of only blanks gives npos and is
    // erased from 0 to an empty string, which HasVersionLength refuses.
    const size_t end = text.find_last_not_of(L" \t\r\n\v\f");
    text.erase(end == std::wstring::npos ? 0 : end + 1);
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, so it gives false.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool IsSafeVersionText(std::wstring_view version)
{
    if (version.empty() || version.size() > UpdateTasks::kMaxVersionLength)
        return false;
    for (wchar_t c : version) {
        const bool ok = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'.'
            || c == L'-' || c == L'_' || c == L'+';
        if (!ok)
            return false;
    }
    return true;
}

UpdateTasks::UpdateTasks(UpdateHost& host, FirmwareDevice& device, platform::Shell& shell, platform::Clock& clock)
    : m_host(host), m_device(device), m_shell(shell), m_clock(clock)
{
}

UpdateTasks::~UpdateTasks()
{
    StopTransfers();
}

void UpdateTasks::StopTransfers()
{
    for (Channel* channel : { &m_software, &m_firmware }) {
        channel->checkHttp.StopForGood();
        channel->downloadHttp.StopForGood();
    }
}

// The count must rise before the host queues the task: a run arriving earlier would find no end
// and would start a new transfer instead of taking the result.
void UpdateTasks::ReportEnd(int task)
{
    {
        std::lock_guard lock(m_endsMutex);
        ++m_endsToCome[task];
    }
    m_host.TransferEnded(task);
}

// Gives true once for each reported end, so exactly that many runs are treated as answers to ends.
bool UpdateTasks::TakeEnd(int task)
{
    std::lock_guard lock(m_endsMutex);
    auto it = m_endsToCome.find(task);
    if (it == m_endsToCome.end() || it->second == 0)
        return false;
    --it->second;
    return true;
}

bool UpdateTasks::RunTask(int task)
{
    // An answer run returns here. Its queueing came from the question's callback, not from
    // ReportEnd, so it leaves no end counted.
    if (TakeAnswer(task))
        return true;
    // A run that answers a transfer's end only takes results; it never starts anew (an
    // earlier run of the task may have taken the result already).
    const bool answersEnd = TakeEnd(task);
    switch (task) {
    case kSoftwareCheck:
        CheckSoftware(answersEnd);
        return true;
    case kFirmwareCheck:
        CheckFirmware(answersEnd);
        return true;
    case kSoftwareDownload:
        // Only the upgrade button queues this task (the check downloads by itself), and only with
        // an offer: a refused one (not newer with a key) is no failure.
        m_software.userAsked = true;
        // When nothing started, the flag is cleared, so a later download that the check starts by
        // itself is not reported to the user as failed.
        if (!DownloadSoftware())
            m_software.userAsked = false;
        return true;
    case kFirmwareDownload:
        if (!answersEnd)
            m_firmware.userAsked = !std::exchange(m_firmwareQueuedByCheck, false);
        // The button asks for the tool even when none is offered: that fails too.
        if (!DownloadFirmwareTool(answersEnd))
            DownloadEnded(m_firmware, UpgradeTarget::Firmware, false);
        return true;
    case kFirmwareToolStart:
        StartFirmwareTool();
        return true;
    default:
        return false;
    }
}

bool UpdateTasks::Busy() const
{
    for (const Channel* channel : { &m_software, &m_firmware })
        if (channel->check.Busy() || channel->download.Busy() || channel->awaitingAnswer)
            return true;
    return false;
}

void UpdateTasks::StartCheck(Channel& channel, const std::wstring& address, int task)
{
    // Copied at each start, so changed options take effect with the next transfer only.
    channel.checkHttp.Options() = m_transferOptions;
    channel.check.Start(
        [&http = channel.checkHttp, address] {
            std::wstring text;
            if (http.DownloadText(address, text) != platform::HttpClient::kDone)
                text.clear();
            return text;
        },
        [this, task] { ReportEnd(task); });
}

void UpdateTasks::CheckSoftware(bool answersEnd)
{
    // The software download's end comes back as this task, so a waiting download result is taken
    // first, then a check result. Only a fresh run with no transfer running starts a new check.
    if (std::optional<Fetched> fetched = m_software.download.Take()) {
        FinishSoftwareDownload(*fetched);
        return;
    }
    if (std::optional<std::wstring> text = m_software.check.Take()) {
        DecideSoftware(std::move(*text));
        return;
    }
    if (answersEnd || m_software.check.Running() || m_software.download.Running())
        return;
    m_host.KillTimer(kCheckTimerId);
    const UpdateSources sources = m_host.GetUpdateSources();
    if (!sources.software.url.empty())
        StartCheck(m_software, sources.software.url + L"version", kSoftwareCheck);
}

void UpdateTasks::DecideSoftware(std::wstring text)
{
    text = TrimTrailingBlanks(std::move(text));
    if (!HasVersionLength(text))
        return;
    // Kept even when not offered, so a later upgrade-button run downloads this version.
    m_offeredSoftware = text;
    const UpdateSources sources = m_host.GetUpdateSources();
    // Without a key the user is asked before anything starts; with one, only newer counts.
    const bool offered = sources.software.pubkey.empty()
        ? CompareVersions(sources.softwareVersion, m_offeredSoftware) >= 1
        : CompareVersionNumbers(sources.softwareVersion, m_offeredSoftware) == 1;
    if (!offered)
        return;
    if (!DownloadSoftware())
        m_host.SetUpgradeStatus(UpgradeTarget::Software, 1);
}

void UpdateTasks::FinishSoftwareDownload(const Fetched& fetched)
{
    // The question uses task 12, matching the task the download's end came back as; TakeAnswer
    // maps every task except 15 to the software channel.
    const HandOverResult result = HandOver(m_software, fetched, kSoftwareCheck);
    if (result == HandOverResult::Asked)
        return;  // the answer's run finishes it
    // NotStarted covers both a failed download and a program that did not start; Started has
    // already ended the process.
    if (result == HandOverResult::NotStarted)
        m_host.SetUpgradeStatus(UpgradeTarget::Software, 1);
    DownloadEnded(m_software, UpgradeTarget::Software, fetched.ok);
}

void UpdateTasks::DownloadEnded(Channel& channel, UpgradeTarget target, bool fetched)
{
    // Only a failure the user asked for is reported; the flag is cleared either way, so each
    // download reports at most once.
    if (!fetched && channel.userAsked)
        m_host.DownloadFailed(target);
    channel.userAsked = false;
}

void UpdateTasks::CheckFirmware(bool answersEnd)
{
    // The firmware download ends as task 15, so only check results arrive here.
    if (std::optional<std::wstring> text = m_firmware.check.Take()) {
        DecideFirmware(std::move(*text));
        return;
    }
    if (answersEnd || m_firmware.check.Running())
        return;
    // Cleared at every fresh check, so after a failed check StartDownload refuses the empty
    // version.
    m_offeredFirmware.clear();
    const UpdateSources sources = m_host.GetUpdateSources();
    if (!sources.firmware.url.empty())
        StartCheck(m_firmware, sources.firmware.url + L"version", kFirmwareCheck);
}

void UpdateTasks::DecideFirmware(std::wstring text)
{
    text = TrimTrailingBlanks(std::move(text));
    if (!HasVersionLength(text))
        return;
    m_offeredFirmware = text;
    const int version = m_device.ReadFirmwareVersion();
    // A failed query leaves the offered version stored but raises no badge and queues no download.
    if (version < 0)
        return;
    // The keyboard's version is shown in hexadecimal and those digits compared as decimal.
    wchar_t hex[16] = {};
    // For example, version 0x25 prints as "25", which reads as 25; an offered "30" is larger, so
    // an upgrade is offered.
    std::swprintf(hex, 16, L"%x", static_cast<unsigned>(version));
    if (LeadingInt(hex) < LeadingInt(m_offeredFirmware)) {
        m_host.SetUpgradeStatus(UpgradeTarget::Firmware, 1);
        // Set before queueing so the queued run sees it as the check's and not the user's.
        m_firmwareQueuedByCheck = true;
        m_host.QueueTask(kFirmwareDownload);
    }
}

bool UpdateTasks::DownloadSoftware()
{
    // A button run that comes before the download's task-12 run finishes the download here. That
    // task-12 run then finds nothing and, answering an end, starts nothing.
    if (std::optional<Fetched> fetched = m_software.download.Take()) {
        FinishSoftwareDownload(*fetched);
        return true;
    }
    // While the user decides on a download, no other replaces it.
    if (m_software.download.Running() || m_software.awaitingAnswer)
        return true;
    const UpdateSources sources = m_host.GetUpdateSources();
    // A signed older release is still an older release.
    if (!sources.software.pubkey.empty() && CompareVersionNumbers(sources.softwareVersion, m_offeredSoftware) != 1)
        return false;
    // The end comes back as the check's task, which runs without a keyboard.
    return StartDownload(m_software, sources.software, sources.downloadFolder, true, m_offeredSoftware, kSoftwareCheck);
}

bool UpdateTasks::DownloadFirmwareTool(bool answersEnd)
{
    // A result that asked the user leaves the channel's flag for the answer's run. Started or
    // Asked returns true, so RunTask reports no failure.
    if (std::optional<Fetched> fetched = m_firmware.download.Take()) {
        const HandOverResult result = HandOver(m_firmware, *fetched, kFirmwareDownload);
        if (result != HandOverResult::Asked)
            DownloadEnded(m_firmware, UpgradeTarget::Firmware, fetched->ok);
        return result != HandOverResult::NotStarted;
    }
    // A run for an end that an earlier run already took, or a fresh run while a download runs or
    // waits for an answer, counts as no failure.
    if (answersEnd || m_firmware.download.Running() || m_firmware.awaitingAnswer)
        return true;
    const UpdateSources sources = m_host.GetUpdateSources();
    return StartDownload(m_firmware, sources.firmware, sources.downloadFolder, false, m_offeredFirmware, kFirmwareDownload);
}

bool UpdateTasks::StartDownload(Channel& channel, const UpdateSource& source, const std::wstring& downloadFolder, bool software,
                                const std::wstring& version, int task)
{
    // The offered version comes from the server and becomes part of file names.
    if (source.url.empty() || downloadFolder.empty() || !IsSafeVersionText(version))
        return false;
    DownloadPlan plan;
    plan.source = source;
    // The folder is passed on in UTF-8 for the platform file calls.
    plan.downloadFolder = platform::ToUtf8(downloadFolder);
    plan.kind = software ? "software" : "firmware";
    plan.stem = software ? kSoftwareStem : kFirmwareStem;
    plan.version = version;
    plan.limits = m_unzipLimits;
    plan.progress = m_host.ProgressWindow();
    channel.downloadHttp.Options() = m_transferOptions;
    return channel.download.Start(
        [&http = channel.downloadHttp, plan = std::move(plan)] {
            Fetched fetched = Fetch(http, plan);
            // A download that failed part way leaves no percentage on its button.
            if (!fetched.ok && plan.progress)
                plan.progress->Post(platform::HttpClient::kProgressMessage, 0, 0);
            return fetched;
        },
        [this, task] { ReportEnd(task); });
}

// Runs on the download's own thread.
UpdateTasks::Fetched UpdateTasks::Fetch(platform::HttpClient& http, const DownloadPlan& plan)
{
    const std::string& folder = plan.downloadFolder;
    if (!CreateDirectoryPath(platform::FromUtf8(folder)))
        return {};
    // Nothing of an earlier download of this kind may stand beside the new one.
    const std::string stem = platform::ToUtf8(plan.stem);
    // Removes, for example, leftover "software-…" folders, their ".zip" files and names starting
    // with the stem, but leaves the other kind's files.
    for (const std::string& name : platform::ListFolder(folder))
        if (StartsWith(name, plan.kind + "-") || StartsWith(name, stem))
            platform::RemoveTree(folder + name);
    Fetched fetched;
    // The new folder's name begins with kind, version and '-', and the archive is saved beside it
    // under the same name plus ".zip".
    fetched.folder = platform::MakeFreshFolder(folder + plan.kind + "-" + platform::ToUtf8(plan.version) + "-");
    if (fetched.folder.empty())
        return {};
    const std::wstring name = plan.stem + plan.version;
    // For example, stem "Keyboard-Software-" and version "1.3" give the URL followed by
    // "//Keyboard-Software-1.3.zip".
    const std::wstring address = plan.source.url + L"//" + name + L".zip";
    const std::string archive = fetched.folder + ".zip";
    bool ok = FetchVerifiedArchive(http, address, archive, plan)
        && Unzip(platform::FromUtf8(archive), platform::FromUtf8(fetched.folder), plan.limits) == UnzipResult::Done;
    // The archive is deleted whether or not unpacking succeeded; only the unpacked folder is kept.
    platform::RemoveFile(archive);
    // The program must sit at the top of the unpacked folder under exactly stem plus version.
    fetched.program = fetched.folder + "/" + platform::ToUtf8(name);
    ok = ok && platform::IsRegularFile(fetched.program, false);
    if (!ok) {
        platform::RemoveTree(fetched.folder);
        return {};
    }
    fetched.ok = true;
    // With a key, FetchVerifiedArchive succeeds only after the signature matched, so ok together
    // with a key means verified.
    fetched.verified = !plan.source.pubkey.empty();
    return fetched;
}

bool UpdateTasks::FetchVerifiedArchive(platform::HttpClient& http, const std::wstring& address, const std::string& archive,
                                       const DownloadPlan& plan)
{
    // Without a key, any complete archive is accepted here; the user's agreement is then asked for
    // before starting it.
    if (http.DownloadToFile(address, platform::FromUtf8(archive), plan.progress) != platform::HttpClient::kDone
        || !platform::IsRegularFile(archive, false))
        return false;
    if (plan.source.pubkey.empty())
        return true;
    std::wstring signature;
    // The signature is fetched as text from the archive's address plus ".sig".
    return http.DownloadText(address + L".sig", signature) == platform::HttpClient::kDone
        && VerifyFileSignature(platform::FromUtf8(archive), platform::ToUtf8(signature), platform::ToUtf8(plan.source.pubkey));
}

UpdateTasks::HandOverResult UpdateTasks::HandOver(Channel& channel, const Fetched& fetched, int task)
{
    if (!fetched.ok)
        return HandOverResult::NotStarted;
    // The copy in awaitingAnswer keeps Busy true until the answer is acted on. The callback stores
    // the answer, then queues the task through TransferEnded, not ReportEnd, so TakeAnswer, not
    // TakeEnd, recognises that run.
    if (!fetched.verified && platform::IsRegularFile(fetched.program, false)) {
        channel.awaitingAnswer = fetched;
        m_host.AskToStart(platform::FromUtf8(fetched.program), [this, task](bool agreed) {
            {
                std::lock_guard lock(m_endsMutex);
                m_answers[task] = agreed;
            }
            m_host.TransferEnded(task);
        });
        return HandOverResult::Asked;
    }
    if (StartProgram(fetched))
        return HandOverResult::Started;
    // A verified program that would not start leaves no folder behind.
    platform::RemoveTree(fetched.folder);
    return HandOverResult::NotStarted;
}

bool UpdateTasks::StartProgram(const Fetched& fetched)
{
    const std::wstring program = platform::FromUtf8(fetched.program);
    // Archives made elsewhere carry no permission bits; the program is run as an executable.
    if (!platform::IsRegularFile(fetched.program, false) || !platform::MakeExecutable(fetched.program) || !m_shell.Start(program))
        return false;
    // EndProcess ends the process at once, so true is returned only when the host does not end it.
    m_host.EndProcess();
    return true;
}

bool UpdateTasks::TakeAnswer(int task)
{
    bool agreed = false;
    {
        std::lock_guard lock(m_endsMutex);
        const auto it = m_answers.find(task);
        if (it == m_answers.end())
            return false;
        agreed = it->second;
        m_answers.erase(it);
    }
    const bool software = task != kFirmwareDownload;
    Channel& channel = software ? m_software : m_firmware;
    const std::optional<Fetched> fetched = std::exchange(channel.awaitingAnswer, std::nullopt);
    // Without a waiting download the answer is only consumed.
    if (!fetched)
        return true;
    // A refusal or a failed start removes the folder, and the software badge gets status 1 again.
    const bool started = agreed && StartProgram(*fetched);
    if (!started)
        platform::RemoveTree(fetched->folder);
    if (software && !started)
        m_host.SetUpgradeStatus(UpgradeTarget::Software, 1);
    // The download itself succeeded, so this only clears userAsked and reports no failure.
    DownloadEnded(channel, software ? UpgradeTarget::Software : UpgradeTarget::Firmware, true);
    return true;
}

bool UpdateTasks::StartFirmwareTool()
{
    const UpdateSources sources = m_host.GetUpdateSources();
    if (sources.firmwareFile.empty())
        return false;
    const std::wstring tool = sources.programFolder + L"firmware/" + sources.firmwareFile;
    if (!platform::IsRegularFile(platform::ToUtf8(tool), true))
        return false;
    // The tool needs the keyboard to itself.
    m_device.CloseAll();
    if (m_shell.Start(tool)) {
        m_host.EndProcess();
        return true;
    }
    m_clock.SleepMs(kRedetectPauseMs);
    m_device.RunDetection();
    return false;
}

} // namespace keystead::update
