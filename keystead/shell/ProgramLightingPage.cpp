/*
 * Adapts the generic lighting page to the window's device session. The first Reload with an open
 * store builds the mode editor on the session's store and queues. Every Reload after that copies
 * the session's layout, sets the editor's model and loads the modes. Until that first Reload, the
 * page has no editor and answers mode 0, slot 0 and a default light setting.
 */
#include "shell/ProgramLightingPage.h"

#include "shell/DeviceSession.h"
#include "shell/KeyboardDlg.h"

namespace keystead::shell {

ProgramLightingPage::ProgramLightingPage(KeyboardDlg& window) : m_window(window) {}

// The window ends its device session, and with it the worker's questions, before its pages.
ProgramLightingPage::~ProgramLightingPage() = default;

void ProgramLightingPage::Reload()
{
    DeviceSession* session = m_window.Session();
    // Without a session or an open store, the page is left as it was.
    if (!session || !session->Store().IsOpened())
        return;
    if (!m_editor) {
        lighting::LightingHost& host = *this;
        m_editor = std::make_unique<lighting::LightModeEditor>(session->Store(), session->Queues(), host);
        session->SetLightingPage(this); // only now: the answers read the editor
    }
    m_layout = session->Layout();
    m_editor->SetModel(m_window.State().DeviceType(), m_window.State().ConnectionMode());
    Attach(m_editor.get(), &m_layout);
    LoadLightModes();
}

bool ProgramLightingPage::OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam)
{
    // The listener hears only a change in one of the seven compared fields; a control message that
    // leaves the stored setting as it was tells it nothing.
    const store::LightData before = StoredCurrent();
    const bool taken = LightingPage::OnControlMessage(id, code, wParam, lParam);
    if (taken && m_changeListener) {
        const store::LightData after = StoredCurrent();
        if (after.mode != before.mode || after.brightness != before.brightness || after.speed != before.speed ||
            after.direction != before.direction || after.colorful != before.colorful ||
            after.colorindex != before.colorindex || after.color_value != before.color_value)
            m_changeListener();
    }
    return taken;
}

store::LightData ProgramLightingPage::StoredCurrent() const
{
    store::LightData light;
    // With no editor yet, the setting comes back default-constructed.
    if (m_editor)
        m_editor->Current(light);
    return light;
}

int ProgramLightingPage::CurrentLightMode() const { return m_editor ? m_editor->SharedMode() : 0; }

int ProgramLightingPage::CurrentLightOption() const { return m_editor ? m_editor->SharedSlot() : 0; }

void ProgramLightingPage::ShowWaitDialog() { m_window.ShowWaitDialog(); }

void ProgramLightingPage::RequestLightingMode()
{
    if (DeviceSession* session = m_window.Session())
        session->RequestLightingMode();
}

void ProgramLightingPage::SelectCustomLighting(int mode, int slot)
{
    if (DeviceSession* session = m_window.Session())
        session->SelectCustomLighting(mode, slot);
}

} // namespace keystead::shell
