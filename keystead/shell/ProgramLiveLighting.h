#pragma once
#include "lighting/LiveLighting.h"

// The music and screen lighting as the running program has it: on the process's keyboard link,
// its colours painted on the main window's thread, its messages in the window's message box,
// its loudness capture started with the window and its analyser by the device session.
namespace keystead::shell {

class KeyboardDlg;

class ProgramLiveLighting {
public:
    ProgramLiveLighting();
    ~ProgramLiveLighting();
    ProgramLiveLighting(const ProgramLiveLighting&) = delete;
    ProgramLiveLighting& operator=(const ProgramLiveLighting&) = delete;

    lighting::LiveLighting& Lighting() { return m_lighting; }
    // Before the window is created.
    void AttachTo(KeyboardDlg& window);
    // The window's loop has ended: the threads stop and nothing reaches the window any more.
    void Detach();

private:
    lighting::LiveLighting m_lighting;
};

} // namespace keystead::shell
