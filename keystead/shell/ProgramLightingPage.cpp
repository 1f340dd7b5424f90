#include "shell/ProgramLightingPage.h"

#include "shell/DeviceSession.h"
#include "shell/KeyboardDlg.h"

namespace keystead::shell {

ProgramLightingPage::ProgramLightingPage(KeyboardDlg& window) : window_(window) {}

// The window ends its device session, and with it the worker's questions, before its pages.
ProgramLightingPage::~ProgramLightingPage() = default;

void ProgramLightingPage::Reload()
{
    DeviceSession* session = window_.Session();
    if (!session || !session->Store().IsOpened())
        return;
    if (!editor_) {
        lighting::LightingHost& host = *this;
        editor_ = std::make_unique<lighting::LightModeEditor>(session->Store(), session->Queues(), host);
        session->SetLightingPage(this); // only now: the answers read the editor
    }
    layout_ = session->Layout();
    editor_->SetModel(window_.State().DeviceType(), window_.State().ConnectionMode());
    Attach(editor_.get(), &layout_);
    LoadLightModes();
}

int ProgramLightingPage::CurrentLightMode() const { return editor_ ? editor_->SharedMode() : 0; }

int ProgramLightingPage::CurrentLightOption() const { return editor_ ? editor_->SharedSlot() : 0; }

void ProgramLightingPage::ShowWaitDialog() { window_.ShowWaitDialog(); }

void ProgramLightingPage::RequestLightingMode()
{
    if (DeviceSession* session = window_.Session())
        session->RequestLightingMode();
}

void ProgramLightingPage::SelectCustomLighting(int mode, int slot)
{
    if (DeviceSession* session = window_.Session())
        session->SelectCustomLighting(mode, slot);
}

} // namespace keystead::shell
