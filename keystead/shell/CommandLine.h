#pragma once
#include <cstdio>
#include <optional>

namespace keystead::shell {

// The program takes no arguments of its own; only the two that every desktop program answers,
// --help and --version, are handled, before anything starts. Everything else is ignored.
// Returns the exit code when the run ends here, empty to go on.
std::optional<int> AnswerInformationalArguments(int argc, const char* const* argv, std::FILE* out);

} // namespace keystead::shell
