#include "control/BusApi.h"
#include "control/EventFanout.h"
#include "keys/KeyPage.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "macros/MacroPage.h"
#include "platform/process/ProcessSignals.h"
#include "platform/process/TerminationSignals.h"
#include "base/DeviceName.h"
#include "shell/DeviceSession.h"
#include "shell/KeyboardDlg.h"
#include "shell/ProcessEvents.h"
#include "platform/text/TextCodec.h"
#include "shell/ProgramKeyPage.h"
#include "shell/ProgramLightingPage.h"
#include "shell/ProgramLiveLighting.h"
#include "shell/ProgramMacroPage.h"
#include "shell/ProgramControl.h"
#include "shell/ProgramSdkServer.h"
#include "shell/ProgramSoftKeys.h"
#include "shell/UiLog.h"
#include "shell/Prompts.h"
#include "shell/SettingsPage.h"
#include "shell/StartupSequence.h"

#include <cstdio>

using keystead::base::ProductConfigPath;

namespace keystead::shell {

using keystead::shell::KeyboardDlg;

int KeysteadMain()
{
    // Before any thread starts, so SIGINT, SIGTERM, SIGHUP and SIGQUIT reach only the main
    // window's event thread and every one of them ends in the exit routine.
    platform::TerminationSignals signals;
    platform::InstallFatalSignalHandlers();
    platform::InstallStopHandlers();
    StartupSequence startup(ProductConfigPath());
    if (const auto exitCode = startup.Run())
        return *exitCode;
    ProgramSoftKeys softKeys;
    keystead::shell::ProgramLiveLighting liveLighting; // its threads reach the window: it outlives it
    KeyboardDlg window;
    window.SetConfigPath(ProductConfigPath());
    keystead::shell::ProgramKeyPage keyPage(
        window, window.State(), softKeys,
        [&window](const std::wstring& message, const std::wstring& caption, int style) {
            return keystead::shell::ShowMessageBox(message, &window, caption, style);
        },
        [&window] { window.UploadProfile(); });
    keystead::shell::ProgramMacroPage macroPage(window, softKeys, keyPage);
    std::unique_ptr<keystead::macros::MacroPage> macros = macroPage.MakePage();
    window.SetPage(1, keyPage.MakePage(macros->MacroList()));
    window.SetPage(2, std::move(macros));
    auto lighting = std::make_unique<keystead::shell::ProgramLightingPage>(window);
    keystead::shell::ProgramLightingPage& lightingPage = *lighting;
    lightingPage.SetLiveLighting(&liveLighting.Lighting());
    window.SetPage(3, std::move(lighting));
    liveLighting.AttachTo(window);
    window.SetPage(4, std::make_unique<keystead::shell::SettingsPage>(window));
    // The exit routine: nothing stays pressed or held back once the program has gone.
    // The soft keys read the window's session state until their ShutDown below.
    window.SetSoftKeyHooks({[&softKeys, &window] { return softKeys.Start(ProductConfigPath(), window.State(), window.GetSafeHwnd()); },
        [&softKeys] { softKeys.RefreshKeyTable(); }, [&softKeys] { softKeys.ShutDown(); },
        [&softKeys](long long macroValue) { softKeys.RunKeyData(macroValue); },
        [&softKeys](keystead::shell::DeviceSession& session) {
            session.SetMacroPlayer(softKeys.Player());
            softKeys.SetMacroQueue([&session](int macroId) { session.QueueMacro(macroId); });
        },
        [&softKeys, &keyPage](int deviceType) {
            if (softKeys.LoadModel(ProductConfigPath(), deviceType))
                keyPage.LoadModel(ProductConfigPath(), deviceType);
        }});
    const Lumo::DWORD style = Lumo::WS_POPUP | Lumo::WS_VISIBLE | Lumo::WS_CLIPSIBLINGS | Lumo::WS_CLIPCHILDREN;
    if (!window.Create(Lumo::HWND{}, Lumo::Manager::GetDeviceName().c_str(), style, 0,
            Lumo::Rect(0, 0, KeyboardDlg::kWidth, KeyboardDlg::kHeight))) {
        std::fprintf(stderr, "keystead: the main window cannot be shown (no display?)\n");
        softKeys.ShutDown();
        return 1;
    }
    keyPage.Load(ProductConfigPath());
    lightingPage.Reload(); // the default model's modes, before any keyboard is found
    // Other programs' commands, on the user's session bus; they reach the window through its queue.
    keystead::shell::ProgramControl control(window, keyPage, lightingPage, softKeys);
    keystead::control::BusApi bus(control);
    // The lighting SDK server: off until the user turns it on (settings page, keystead-ctl).
    keystead::shell::ProgramSdkServer sdkServer(window, control);
    keystead::control::EventFanout events;
    events.Add(&bus);
    events.Add(&sdkServer.Events());
    control.SetEvents(&events);
    control.Attach();
    LogUi(bus.Start() ? "control bus" : "control bus missing");
    sdkServer.StartIfEnabled();
    control.SetSdkSwitch({[&sdkServer](bool on, std::string& error) { return sdkServer.SetEnabled(on, &error); },
                          [&sdkServer] { return sdkServer.Status(); }});
    window.SetSdkServerHooks({[&sdkServer](bool on) { return sdkServer.SetEnabled(on); },
                              [&sdkServer] { return sdkServer.Enabled(); }});
    window.CenterWindow();
    {
        keystead::shell::ProcessEvents events(startup.Instance()->Messages(), signals, window.GetSafeHwnd());
        window.ShowModal(Lumo::SW_SHOW);
    }
    control.Detach(); // before the bus service and the SDK server go
    liveLighting.Detach();
    softKeys.ShutDown();
    return window.ExitCode();
}

} // namespace keystead::shell
