#include "lighting/LightingPage.h"

namespace keystead::lighting {

// The page's controls are still to come; its container stays empty until then.
void LightingPage::Create(Lumo::MTabLayout& container, Lumo::Rect client)
{
    container_ = &container;
    Layout(client);
}

void LightingPage::Layout(Lumo::Rect) {}

bool LightingPage::OnControlMessage(Lumo::UINT, Lumo::UINT, Lumo::UINT, Lumo::LPARAM) { return false; }

void LightingPage::ApplyLanguage() {}

void LightingPage::OnSelected() {}

} // namespace keystead::lighting
