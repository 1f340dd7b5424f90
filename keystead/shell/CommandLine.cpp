/*
 * Scans the arguments once, before start-up, and answers the first help or version flag it finds
 * by printing to out. It then returns the exit code, and the caller ends the run. With no such
 * flag it returns empty and the program goes on.
 */
#include "shell/CommandLine.h"

#include <cstring>

namespace keystead::shell {

#ifndef KEYSTEAD_VERSION
#error "the build gives KEYSTEAD_VERSION"
#endif

std::optional<int> AnswerInformationalArguments(int argc, const char* const* argv, std::FILE* out)
{
    // argv[0], the program name, is skipped, and a null entry ends the scan even when argc counts
    // more.
    for (int i = 1; i < argc && argv[i]; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
            std::fprintf(out, "Keystead %s\n", KEYSTEAD_VERSION);
            // Exit code 1 when the printed text could not be flushed, 0 otherwise.
            return std::fflush(out) == 0 ? 0 : 1;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fprintf(out,
                         "Usage: keystead [--help] [--version]\n"
                         "Configures RGB gaming keyboards: profiles, key assignments, macros and lighting.\n"
                         "\n"
                         "  -h, --help     show this help and exit\n"
                         "  -V, --version  show the version and exit\n"
                         "\n"
                         "Other arguments are ignored. A second start brings the running window to the front.\n"
                         "KEYSTEAD_DEVICE=simulated runs against a simulated keyboard.\n");
            return std::fflush(out) == 0 ? 0 : 1;
        }
    }
    // Also the answer for an argc of 0 or 1.
    return std::nullopt;
}

} // namespace keystead::shell
