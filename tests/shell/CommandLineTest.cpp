/*
 * Checks AnswerInformationalArguments: a help or version flag prints to the given stream and gives
 * exit code 0, even after an unknown flag, while other arguments give no exit code.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using keystead::shell::AnswerInformationalArguments;

namespace {
struct Answer {
    std::optional<int> exitCode;
    std::string output;
};

// Puts the program name first as argv[0], lets the answer write to a temporary file and reads back
// at most 4096 bytes.
Answer Answered(std::vector<const char*> args)
{
    args.insert(args.begin(), "keystead");
    std::FILE* out = std::tmpfile();
    Answer answer;
    answer.exitCode = AnswerInformationalArguments(static_cast<int>(args.size()), args.data(), out);
    // Writing left the position at the end, so it is rewound before reading.
    std::rewind(out);
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer, out);
    answer.output.assign(buffer, n);
    std::fclose(out);
    return answer;
}
} // namespace

TEST(CommandLine, AnswersHelpAndVersionAndIgnoresTheRest)
{
    struct Case {
        std::vector<const char*> args;
        std::optional<int> exitCode;
        const char* outputStart;
    } cases[] = {
        {{}, std::nullopt, ""},
        {{"--minimized", "file.xml"}, std::nullopt, ""},
        {{"--version"}, 0, "Keystead "},
        {{"-V"}, 0, "Keystead "},
        {{"--help"}, 0, "Usage: keystead"},
        {{"-h"}, 0, "Usage: keystead"},
        {{"--unknown", "--version"}, 0, "Keystead "},
    };
    for (const auto& c : cases) {
        const Answer answer = Answered(c.args);
        EXPECT_EQ(answer.exitCode, c.exitCode) << (c.args.empty() ? "(none)" : c.args[0]);
        // rfind at position 0 checks that the output starts with the expected text.
        EXPECT_EQ(answer.output.rfind(c.outputStart, 0), 0u) << answer.output;
    }
    // The version line is three dot-separated numbers followed by a newline.
    EXPECT_TRUE(std::regex_match(Answered({"--version"}).output, std::regex("Keystead [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}
