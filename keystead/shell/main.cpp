/*
 * Program entry: answers informational arguments and exits, otherwise runs the main program.
 */
#include "shell/CommandLine.h"

#include <cstdio>

namespace keystead::shell {
// Program entry.
int KeysteadMain();
}

int main(int argc, char** argv)
{
    if (const auto exitCode = keystead::shell::AnswerInformationalArguments(argc, argv, stdout))
        return *exitCode;
    return keystead::shell::KeysteadMain();
}
