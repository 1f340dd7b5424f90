#include "platform/ProcessSignals.h"
#include "platform/TerminationSignals.h"
#include "shell/DeviceName.h"
#include "shell/ProgramSoftKeys.h"
#include "shell/StartupSequence.h"

int KeysteadMain()
{
    // Before any thread starts, so SIGINT, SIGTERM, SIGHUP and SIGQUIT reach only the loop below
    // and every one of them ends in the exit routine.
    platform::TerminationSignals signals;
    platform::InstallFatalSignalHandlers();
    platform::InstallStopHandlers();
    StartupSequence startup(ProductConfigPath());
    if (const auto exitCode = startup.Run())
        return *exitCode;
    ProgramSoftKeys softKeys;
    softKeys.Start(ProductConfigPath());  // without the virtual device no key is remapped
    const int exitCode = ServeUntilExit(startup.Instance()->Messages(), signals);
    // The exit routine: nothing stays pressed or held back once the program has gone.
    softKeys.ShutDown();
    return exitCode;
}
