/*
 * Appends one line per UI event to the file named by KEYSTEAD_UI_LOG, opening and closing the file
 * for each event under a mutex so lines from several threads do not mix.
 */
#include "shell/UiLog.h"

#include <algorithm>

#include "platform/text/TextCodec.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace keystead::shell {

void LogUi(std::string_view event, const std::wstring& text)
{
    // Read once per process; setting or changing the variable later has no effect.
    static const char* const path = std::getenv("KEYSTEAD_UI_LOG");
    if (!path || !*path)
        return;
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::FILE* file = std::fopen(path, "a");
    if (!file)
        return;
    std::string line(event);
    if (!text.empty())
        line += " " + platform::ToUtf8(text);
    // One line per event, whatever the text holds (a message of several lines).
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // A failed write or close is only reported on stderr; the caller never learns of it.
    if (std::fclose(file) != 0 || !written)
        std::fputs("keystead: the UI log cannot be written\n", stderr);
}

} // namespace keystead::shell
