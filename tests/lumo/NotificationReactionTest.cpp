// Every control class the factory makes, every notification it sends while the user works it,
// and each of three things the handler that hears the notification may do: remove the control,
// remove the panel that holds it, or destroy the window (which deletes itself then, as menus
// do). The cases are generated: a first run finds the notifications a class sends under the
// input below, then one run per notification and reaction repeats the input and reacts to the
// first of them. Under the sanitizers of the test command, a control that touches itself, its
// panel or its window after such a handler returned fails here.
#include "LumoTestSupport.h"

#include "lumo/CDeviceCtrl.h"
#include "lumo/CRecordList.h"
#include "lumo/ControlFactory.h"
#include "lumo/DListBox.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MComboBox.h"
#include "lumo/MListBox.h"
#include "lumo/MPanel.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

using namespace Lumo;

namespace {

enum class Reaction { RemoveControl, RemovePanel, DestroyWindow };
constexpr Reaction kReactions[] = {Reaction::RemoveControl, Reaction::RemovePanel, Reaction::DestroyWindow};
const char* NameOf(Reaction r)
{
    return r == Reaction::RemoveControl ? "remove the control" : r == Reaction::RemovePanel ? "remove its panel" : "destroy the window";
}

constexpr UINT kPanelId = 400;
constexpr UINT kTargetId = 500;
const Rect kWindowRect(0, 0, 600, 450);
const Rect kTargetRect(10, 10, 560, 420); // clear of the panel's scroll bar at its right edge

struct Note {
    UINT id;
    UINT code;
    bool operator<(const Note& o) const { return id != o.id ? id < o.id : code < o.code; }
};

// A window that hands every notification to the test and deletes itself once destroyed.
class Host : public MDialog {
public:
    std::function<void(UINT id, UINT code)> heard;
    int OnMessage(UINT id, UINT code, UINT, LPARAM) override
    {
        if (heard) {
            auto copy = heard; // the handler may delete this window and with it `heard`
            copy(id, code);
        }
        return 0;
    }
    int PostNcDestroy() override
    {
        delete this;
        return 0;
    }
};

// What a class needs to have something to notify about: rows, items, keys, pages.
void Fill(MControl& c)
{
    if (auto* combo = dynamic_cast<MComboBox*>(&c)) {
        for (const wchar_t* text : {L"one", L"two", L"three"})
            combo->AddItem(text);
    } else if (auto* list = dynamic_cast<MListBox*>(&c)) {
        for (int i = 0; i < 40; ++i)
            list->AddItem((L"row " + std::to_wstring(i)).c_str());
    } else if (auto* profiles = dynamic_cast<DListBox*>(&c)) {
        for (int i = 0; i < 40; ++i)
            profiles->AddString((L"profile " + std::to_wstring(i)).c_str(), long(i + 1), 0);
        profiles->EnableShowEdit(1);
    } else if (auto* records = dynamic_cast<CRecordList*>(&c)) {
        for (int i = 0; i < 40; ++i)
            records->AddString(L"A", 2 + i % 2, 0x04, 10 * i);
    } else if (auto* keyboard = dynamic_cast<KeyboardCtrl*>(&c)) {
        keyboard->AddKeyItem(L"Q", L"Q", 0x14, Rect(20, 20, 70, 70), L"");
        keyboard->AddKeyItem(L"W", L"W", 0x1A, Rect(80, 20, 130, 70), L"");
        keyboard->AddKeyItem(L"A", L"A", 0x04, Rect(20, 80, 70, 130), L"");
    } else if (auto* picker = dynamic_cast<KeyFuncControl*>(&c)) {
        picker->InitItemInfo();
    } else if (auto* devices = dynamic_cast<CDeviceCtrl*>(&c)) {
        devices->AddDevice(L"K2", 0x1209, 0x4B01, 201, true);
        devices->AddDevice(L"K1", 0x1209, 0x4B10, 101, true);
        devices->SetDeviceState(201, 1);
    } else if (auto* tabs = dynamic_cast<MTabCtrl*>(&c)) {
        for (UINT i = 0; i < 3; ++i) {
            MControl* page = tabs->CreatePanel(L"MTabLayout", 600 + i, Rect(20, 100, 400, 300));
            tabs->InsertItem(700 + i, (L"tab " + std::to_wstring(i)).c_str(), nullptr, page);
        }
        tabs->SetSelectItem(0);
    }
}

// What a program does with a class beyond the mouse and the keys.
void Poke(MControl& c)
{
    if (auto* tabs = dynamic_cast<MTabCtrl*>(&c)) {
        const LifeWatch alive = c.Watch();
        tabs->SetSelectItem(2);
        if (alive)
            tabs->SetSelectItem(1);
    } else if (auto* profiles = dynamic_cast<DListBox*>(&c)) {
        profiles->SetCurSel(1);
        profiles->ShowEdit();
    } else if (auto* keyboard = dynamic_cast<KeyboardCtrl*>(&c)) {
        keyboard->SetSelectItem(1);
    }
}

// One run: the class made in a scrolling panel of a fresh window (or in the window itself when
// the class lives only there), worked by the input below; reacts to the first `trigger`.
// Returns the notifications the window heard, and whether the reaction came.
struct RunResult {
    std::vector<Note> notes;
    std::vector<Note> afterReaction;
    bool reacted = false;
};

RunResult Drive(const std::wstring& className, std::optional<Note> trigger, Reaction reaction)
{
    RunResult result;
    auto* host = new Host;
    if (!host->Create(HWND{}, L"Reactions", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, kWindowRect)) {
        delete host;
        ADD_FAILURE() << "no window";
        return result;
    }
    const HWND window = host->GetSafeHwnd();
    PaintManager& pm = host->GetPaintManager();
    const ControlClass* row = ControlFactory::Find(className.c_str());
    MPanel* panel = nullptr;
    MControl* target = nullptr;
    if (row->inPanel) {
        panel = static_cast<MPanel*>(pm.AddControl(std::make_unique<MPanel>(host, kPanelId, kWindowRect), 1));
        panel->SetVirtualHeight(2 * kWindowRect.Height()); // its own scroll bar shows
        target = panel->CreateControl(className.c_str(), kTargetId, kTargetRect, L"Title");
    } else {
        target = host->CreateControl(className.c_str(), kTargetId, kTargetRect, L"Title");
    }
    if (!target) {
        host->DestroyWindow();
        ADD_FAILURE() << "the factory made nothing";
        return result;
    }
    const LifeWatch targetAlive = target->Watch();
    const LifeWatch panelAlive = panel ? panel->Watch() : LifeWatch();
    Fill(*target);

    host->heard = [&, host, panel, target](UINT id, UINT code) {
        if (result.reacted) {
            result.afterReaction.push_back({id, code});
            return;
        }
        result.notes.push_back({id, code});
        if (!trigger || id != trigger->id || code != trigger->code)
            return;
        result.reacted = true;
        switch (reaction) {
        case Reaction::RemoveControl:
            if (targetAlive)
                panel ? panel->RemoveControl(target) : host->GetPaintManager().RemoveControl(target);
            break;
        case Reaction::RemovePanel:
            if (panelAlive)
                host->GetPaintManager().RemoveControl(panel);
            break;
        case Reaction::DestroyWindow:
            host->DestroyWindow();
            break;
        }
    };

    // Messages go straight to the window; what they posted is handled (and the window painted)
    // once per gesture.
    const auto send = [&](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        if (IsWindow(window))
            Lumo::SendMessageW(window, message, wParam, lParam);
    };
    const auto at = [](int x, int y) { return MAKELPARAM(x, y); };
    const Rect r = kTargetRect;

    if (targetAlive)
        Poke(*target);
    // Rows at the top, keys and items near the corner, the middle and the far edges.
    const int xs[] = {r.left + 5, r.left + 45, r.left + 105, r.left + r.Width() / 2, r.right - 5};
    const int ys[] = {r.top + 5, r.top + 20, r.top + 45, r.top + 75, r.top + r.Height() / 2};
    for (const int y : ys)
        for (const int x : xs) {
            send(WM_MOUSEMOVE, 0, at(x, y));
            send(WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
            send(WM_MOUSEMOVE, MK_LBUTTON, at(x + 40, y + 40)); // a drag
            send(WM_LBUTTONUP, 0, at(x + 40, y + 40));
            send(WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
            send(WM_LBUTTONUP, 0, at(x, y));
            send(WM_LBUTTONDBLCLK, MK_LBUTTON, at(x, y));
            send(WM_LBUTTONUP, 0, at(x, y));
            send(WM_RBUTTONDOWN, MK_RBUTTON, at(x, y));
            send(WM_RBUTTONUP, 0, at(x, y));
            send(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at(x, y));
            send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at(x, y));
            PumpMessages();
        }
    // The keys, to whatever the last press focused, then to the control itself.
    const UINT keys[] = {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_HOME, VK_END, '7', 'A', VK_BACK, VK_DELETE, VK_SPACE, VK_RETURN,
                         VK_ESCAPE, VK_TAB};
    for (int round = 0; round < 2; ++round) {
        if (round == 1 && targetAlive && IsWindow(window))
            pm.SetFocusControl(target);
        for (const UINT key : keys) {
            send(WM_KEYDOWN, key, 1);
            if (key == '7' || key == 'A')
                send(WM_CHAR, key == 'A' ? 'a' : '7', 1);
            send(WM_KEYUP, key, 1);
            PumpMessages();
        }
    }
    // The panel's own scroll bar: the wheel beside the control and a drag of its thumb.
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), at(kWindowRect.right - 20, kWindowRect.bottom - 10));
    send(WM_MOUSEMOVE, 0, at(kWindowRect.right - 3, 10));
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(kWindowRect.right - 3, 10));
    send(WM_MOUSEMOVE, MK_LBUTTON, at(kWindowRect.right - 3, 300));
    send(WM_LBUTTONUP, 0, at(kWindowRect.right - 3, 300));
    send(WM_MOUSELEAVE);
    if (targetAlive && IsWindow(window))
        Poke(*target);
    if (IsWindow(window))
        host->DestroyWindow();
    PumpMessages();
    return result;
}

std::vector<std::wstring> ClassNames() { return ControlFactory::Names(); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class NotificationReactionTest : public ::testing::TestWithParam<std::wstring> {
protected:
    void TearDown() override { PumpMessages(); }
};

} // namespace

TEST_P(NotificationReactionTest, NoControlOutlivesTheHandlerThatRemovedIt)
{
    const std::wstring& className = GetParam();
    const RunResult found = Drive(className, std::nullopt, Reaction::RemoveControl);
    const std::set<Note> sent(found.notes.begin(), found.notes.end());
    std::string codes;
    for (const Note& n : sent)
        codes += " " + std::to_string(n.id) + ":" + std::to_string(n.code);
    RecordProperty("notifications", codes);
    for (const Note& note : sent)
        for (const Reaction reaction : kReactions) {
            if (reaction == Reaction::RemovePanel && !ControlFactory::Find(className.c_str())->inPanel)
                continue;
            SCOPED_TRACE("notification " + std::to_string(note.id) + ":" + std::to_string(note.code) + ", " + NameOf(reaction));
            const RunResult run = Drive(className, note, reaction);
            EXPECT_TRUE(run.reacted);
            // A removed control says nothing more; a destroyed window hears nothing more.
            for (const Note& late : run.afterReaction)
                EXPECT_NE(late.id, kTargetId) << "code " << late.code << " after the control was gone";
        }
}

INSTANTIATE_TEST_SUITE_P(FactoryClasses, NotificationReactionTest, ::testing::ValuesIn(ClassNames()),
                         [](const ::testing::TestParamInfo<std::wstring>& info) { return Narrow(info.param); });
