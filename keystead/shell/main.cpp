#include "shell/CommandLine.h"

#include <cstdio>

// Program entry.
int KeysteadMain();

int main(int argc, char** argv)
{
    if (const auto exitCode = AnswerInformationalArguments(argc, argv, stdout))
        return *exitCode;
    return KeysteadMain();
}
