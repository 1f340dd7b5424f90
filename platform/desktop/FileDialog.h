#pragma once
#include <memory>
#include <string>
#include <vector>

// Choosing a file to open or to save through the desktop: the file chooser portal
// (org.freedesktop.portal.FileChooser) over the session bus, zenity where no portal answers, and
// scripted answers for tests and demos (KEYSTEAD_FILE_DIALOG_ANSWERS).
namespace platform {

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string filterName;   // one filter, e.g. "Profile (*.xml)"
    std::string pattern;      // its glob, e.g. "*.xml"
    std::string suggestedName; // save: the name offered
    std::string parentWindow; // "x11:<hex id>" or empty
};

struct FileDialogResult {
    enum class Outcome { Chosen, Cancelled, Unavailable };
    Outcome outcome = Outcome::Cancelled;
    std::string path; // Chosen: an absolute local path
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Blocks until the user has chosen or cancelled. Unavailable when this way of asking is not
    // there (no portal, no zenity, no answers left).
    virtual FileDialogResult Run(const FileDialogRequest& request) = 0;
};

// The portal, over the session bus.
class PortalFileDialog : public FileDialog {
public:
    FileDialogResult Run(const FileDialogRequest& request) override;
};

// The zenity program; the save dialog asks before overwriting.
class ZenityFileDialog : public FileDialog {
public:
    explicit ZenityFileDialog(std::string program = "zenity") : m_program(std::move(program)) {}
    FileDialogResult Run(const FileDialogRequest& request) override;

private:
    std::string m_program;
};

// Answers from a file, one per line, in order: a path, or "cancel". Every request is appended to
// logPath (when given) as "<open|save> <filter name> <pattern> <suggested name>".
class ScriptedFileDialog : public FileDialog {
public:
    ScriptedFileDialog(std::string answersPath, std::string logPath);
    FileDialogResult Run(const FileDialogRequest& request) override;

private:
    std::string m_answersPath;
    std::string m_logPath;
    size_t m_next = 0;
};

// Tries each way in order until one is available.
class FirstAvailableFileDialog : public FileDialog {
public:
    explicit FirstAvailableFileDialog(std::vector<std::unique_ptr<FileDialog>> ways) : m_ways(std::move(ways)) {}
    FileDialogResult Run(const FileDialogRequest& request) override;

private:
    std::vector<std::unique_ptr<FileDialog>> m_ways;
};

// The scripted dialog when KEYSTEAD_FILE_DIALOG_ANSWERS names a file (log in
// KEYSTEAD_FILE_DIALOG_LOG), otherwise the portal with zenity as the fallback.
std::unique_ptr<FileDialog> MakeDesktopFileDialog();

} // namespace platform
