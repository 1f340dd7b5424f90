#include "macros/MacroPage.h"

namespace keystead::macros {

// The page's controls are still to come; its container stays empty until then.
void MacroPage::Create(Lumo::MTabLayout& container, Lumo::Rect client)
{
    container_ = &container;
    Layout(client);
}

void MacroPage::Layout(Lumo::Rect) {}

bool MacroPage::OnControlMessage(Lumo::UINT, Lumo::UINT, Lumo::UINT, Lumo::LPARAM) { return false; }

void MacroPage::ApplyLanguage() {}

void MacroPage::OnSelected() {}

} // namespace keystead::macros
