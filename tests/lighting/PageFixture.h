/*
 * Builds the lighting page inside an offscreen 1280×720 Lumo dialog and attaches it to a PageRig's
 * editor and layout, so tests can drive the page as a user would. PageDialog makes an MTabLayout
 * container, builds the page in it and routes every control message to the page's handler.
 * PageFixture constructs the rig first, then creates the dialog, attaches the page, loads its
 * light modes and settles the rig. Its helpers find controls by id, press a point with synthetic
 * mouse messages, click a control at its centre and choose a light mode by its value.
 */
#pragma once
// The lighting page in an offscreen window of the main window's size, on the device stack of a
// shipped model (LightingRig.h).
#include "lighting/LightingPage.h"
#include "lighting/LightingRig.h"

#include "lumo/MDialog.h"
#include "lumo/MPanel.h"
#include "lumo/MTabCtrl.h"
#include "lumo/Messages.h"
#include "lumo/Notifications.h"

#include <cstdlib>

namespace lightingtest {

using keystead::lighting::LightingPage;
using Lumo::Point;
using Lumo::Rect;
using Lumo::UINT;

// Runs once at static initialisation, before any window exists; overwrite 0 keeps a video driver
// already chosen in the environment.
inline const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

// The page in a window of the main window's size, its notifications handed to it.
class PageDialog : public Lumo::MDialog {
public:
    // Gives the page a text lookup that turns id n into "text n".
    LightingPage page{[](int n) { return L"text " + std::to_wstring(n); }};

    void InitUI(Rect client) override
    {
        m_pm.SetPaintPause(0);
        // Container id 500 spans from (80, 50) to one pixel inside the client's right and bottom
        // edges.
        auto* container = static_cast<Lumo::MTabLayout*>(
            CreateControl(L"MTabLayout", 500, Rect(80, 50, client.right - 1, client.bottom - 1)));
        page.Create(*container, client);
    }
    int OnMessage(UINT id, UINT code, UINT wParam, Lumo::LPARAM lParam) override
    {
        page.OnControlMessage(id, code, wParam, lParam);
        return 0;
    }
};

struct PageFixture {
    // Declared before dialog, so the rig is built first and destroyed last; the page keeps
    // pointers to rig.editor and rig.layout, which must outlive the dialog.
    PageRig rig;
    PageDialog dialog;

    PageFixture(int deviceType, const wchar_t* layout) : rig(deviceType, layout)
    {
        // No owner window; failure to create is reported but the fixture goes on.
        EXPECT_TRUE(dialog.Create(Lumo::HWND{}, L"Lighting", Lumo::WS_POPUP, 0, Rect(0, 0, 1280, 720)));
        dialog.page.Attach(&rig.editor, &rig.layout);
        dialog.page.LoadLightModes();
        rig.Settle();
    }
    ~PageFixture() { dialog.DestroyWindow(); }

    Lumo::MControl* Control(UINT id) { return dialog.page.Control(id); }
    template <class T>
    T* As(UINT id)
    {
        return static_cast<T*>(Control(id));
    }
    // Sends move, down and up at the same point synchronously, so the click is fully handled when
    // Press returns.
    void Press(Point p)
    {
        const Lumo::HWND h = dialog.GetSafeHwnd();
        Lumo::SendMessageW(h, Lumo::WM_MOUSEMOVE, 0, Lumo::MAKELPARAM(p.x, p.y));
        Lumo::SendMessageW(h, Lumo::WM_LBUTTONDOWN, Lumo::MK_LBUTTON, Lumo::MAKELPARAM(p.x, p.y));
        Lumo::SendMessageW(h, Lumo::WM_LBUTTONUP, 0, Lumo::MAKELPARAM(p.x, p.y));
    }
    void Click(UINT id)
    {
        const Rect r = Control(id)->GetRect();
        Press(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    // Reloads the editor's mode list and the page together so the page's rows match items; every
    // row whose mode equals `mode` is clicked, and an unknown mode clicks nothing.
    void Choose(int mode)
    {
        const auto& items = rig.editor.LoadLightModes(rig.layout);
        dialog.page.LoadLightModes();
        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].mode == mode)
                dialog.page.OnControlMessage(LightingPage::kModeList, Lumo::MN_CLICK, UINT(row), 0);
    }
    // IsVisible returns an integer; any non-zero value counts as shown.
    bool Shown(UINT id) { return Control(id)->IsVisible() != 0; }
};

} // namespace lightingtest
