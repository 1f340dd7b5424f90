#pragma once
#include "base/Page.h"

// The key page of the main window.
namespace keystead::keys {

class KeyPage : public base::Page {
public:
    void Create(Lumo::MTabLayout& container, Lumo::Rect client) override;
    void Layout(Lumo::Rect client) override;
    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    void ApplyLanguage() override;
    void OnSelected() override;

private:
    Lumo::MTabLayout* container_ = nullptr;
};

} // namespace keystead::keys
