#pragma once
#include "devicedesc/DeviceConfig.h"
#include "lighting/LightingPage.h"
#include "shell/LightingPageState.h"

#include <functional>
#include <memory>

// The lighting page as the running program has it: its modes on the device session's store
// and model, uploads through the session's worker with the window's wait dialog, and its
// current mode and custom slot answered to the worker.
namespace keystead::shell {

class KeyboardDlg;

class ProgramLightingPage : public lighting::LightingPage,
                            private lighting::LightingHost,
                            public LightingPageState {
public:
    explicit ProgramLightingPage(KeyboardDlg& window);
    ~ProgramLightingPage() override;

    // The session's model (layout, family, connection) and its modes from the store; once the
    // window's device session exists: at start and whenever the worker reloads the page.
    void Reload() override;

    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    lighting::LightModeEditor* Editor() const { return m_editor.get(); }
    const devicedesc::DeviceLayout& PageLayout() const { return m_layout; }
    // Told after the user changed the lighting on the page (on the window's thread).
    void SetChangeListener(std::function<void()> listener) { m_changeListener = std::move(listener); }

    // LightingPageState
    int CurrentLightMode() const override;
    int CurrentLightOption() const override;

private:
    store::LightData StoredCurrent() const;
    // LightingHost
    void ShowWaitDialog() override;
    void RequestLightingMode() override;
    void SelectCustomLighting(int mode, int slot) override;

    KeyboardDlg& m_window;
    devicedesc::DeviceLayout m_layout; // the page's copy; the session's may change on the worker's thread
    std::unique_ptr<lighting::LightModeEditor> m_editor;
    std::function<void()> m_changeListener;
};

} // namespace keystead::shell
