#include "keys/KeyPage.h"

namespace keystead::keys {

// The page's controls are still to come; its container stays empty until then.
void KeyPage::Create(Lumo::MTabLayout& container, Lumo::Rect client)
{
    container_ = &container;
    Layout(client);
}

void KeyPage::Layout(Lumo::Rect) {}

bool KeyPage::OnControlMessage(Lumo::UINT, Lumo::UINT, Lumo::UINT, Lumo::LPARAM) { return false; }

void KeyPage::ApplyLanguage() {}

void KeyPage::OnSelected() {}

} // namespace keystead::keys
