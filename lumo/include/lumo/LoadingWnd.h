#pragma once
#include "lumo/MDialog.h"

namespace Lumo {

// A small "Loading Window": the loading animation, the logo and a close button that
// cancels it.
class LoadingWnd : public MDialog {
public:
    static constexpr UINT kAnimationId = 1;
    static constexpr UINT kLogoId = 2;
    static constexpr UINT kCloseId = 3;

    // Creates the window centred over its owner (or the desktop).
    HWND Create(HWND owner, Rect rect);
    using MDialog::Create;

    void InitUI(Rect client) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
};

} // namespace Lumo
