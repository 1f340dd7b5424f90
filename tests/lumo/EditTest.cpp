// The edit field: the editor as key sequences -> text, caret and selection, and the
// field in a window fed by the desktop's keyboard and text input events.
#include "TestDialog.h"

#include "lumo/MEdit.h"
#include "lumo/MessageLoop.h"
#include "lumo/Notifications.h"
#include "lumo/PlatformWindow.h"
#include "lumo/TextEditor.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Lumo;
using namespace LumoTest;

namespace {

// Keeps the clipboard in memory; tests preset it to unchanged so a case can prove that a copy or
// cut wrote nothing.
class NoteClipboard : public EditClipboard {
public:
    std::wstring text;
    std::wstring GetText() override { return text; }
    void SetText(const std::wstring& t) override { text = t; }
};

// Runs a script on an editor: plain characters are typed; <Key>, <S-Key>, <C-Key> and
// <C-S-Key> press keys with Shift and Ctrl; {text|n} sets the composition.
void RunScript(TextEditor& editor, const std::wstring& script, EditClipboard& clipboard)
{
    // Names longer than one character map through this table; a one-character name uses its own
    // code, so <C-A> presses key 'A'.
    static const std::pair<const wchar_t*, UINT> keys[] = {
        {L"Left", VK_LEFT}, {L"Right", VK_RIGHT}, {L"Up", VK_UP},       {L"Down", VK_DOWN}, {L"Home", VK_HOME},
        {L"End", VK_END},   {L"BS", VK_BACK},     {L"Del", VK_DELETE},  {L"Enter", VK_RETURN}, {L"Ins", VK_INSERT},
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == L'{') {
            // {text|n} becomes SetComposition(text, n), e.g. {zh|2} sets zh with 2; i then jumps
            // to the closing brace and the loop's ++i steps past it.
            const std::size_t bar = script.find(L'|', i), end = script.find(L'}', i);
            editor.SetComposition(script.substr(i + 1, bar - i - 1), std::stoi(script.substr(bar + 1, end - bar - 1)));
            i = end;
            continue;
        }
        if (script[i] != L'<') {
            editor.InsertText(std::wstring(1, script[i]));
            continue;
        }
        // i moves to the closing angle bracket so the loop's ++i continues after the key name.
        const std::size_t end = script.find(L'>', i);
        std::wstring name = script.substr(i + 1, end - i - 1);
        i = end;
        bool shift = false, ctrl = false;
        // Strips one prefix per pass: S sets shift and any other letter sets ctrl, so C-S-Left
        // gives ctrl, shift and Left. The size check keeps a bare one-letter name such as S from
        // being read as a prefix.
        while (name.size() > 2 && name[1] == L'-') {
            (name[0] == L'S' ? shift : ctrl) = true;
            name = name.substr(2);
        }
        UINT vk = name.size() == 1 ? UINT(name[0]) : 0;
        for (const auto& [n, k] : keys)
            if (name == n)
                vk = k;
        // ASSERT in a helper returns from the helper only; the caller's checks then run and report
        // the unfinished script.
        ASSERT_NE(vk, 0u) << "unknown key " << std::string(name.begin(), name.end());
        editor.KeyDown(vk, shift, ctrl, clipboard);
    }
}

// anchor is the fixed end of the selection and caret the end that moves; they are equal when
// nothing is selected, e.g. Shift+Home from 4 gives anchor 4 and caret 0.
struct EditCase {
    const char* what;
    EditOptions options;
    const wchar_t* start;
    const wchar_t* script;
    const wchar_t* text;
    std::size_t anchor, caret;
    const wchar_t* clipboard = nullptr; // expected clipboard, when the case uses it
};

} // namespace

TEST(TextEditor, KeySequences)
{
    // In one two  three Ctrl+Left from 14 stops at 9, the start of three, and again at 4.
    // Read-only ignores x and backspace, Left moves 3 to 2 and Shift+Left selects back to 1, hence
    // anchor 2 and caret 1. A limit of 3 still lets a typed Z replace the selected c, since the
    // length stays 3.
    const EditCase cases[] = {
        {"typing appends at the caret", {}, L"", L"abc", L"abc", 3, 3},
        {"typing in the middle", {}, L"ac", L"<Left>b", L"abc", 2, 2},
        {"backspace and delete", {}, L"abcd", L"<Left><Left><BS><Del>", L"ad", 1, 1},
        {"backspace at the start does nothing", {}, L"ab", L"<Home><BS>", L"ab", 0, 0},
        {"shift+left selects, typing replaces", {}, L"hello", L"<S-Left><S-Left>LP", L"helLP", 5, 5},
        {"left collapses a selection to its start", {}, L"hello", L"<S-Left><S-Left><Left>", L"hello", 3, 3},
        {"shift+home selects to the start", {}, L"hello", L"<Left><S-Home>", L"hello", 4, 0},
        {"home and end", {}, L"hello", L"<Home>X<End>Y", L"XhelloY", 7, 7},
        {"ctrl+left moves by words", {}, L"one two  three", L"<C-Left>", L"one two  three", 9, 9},
        {"ctrl+left twice", {}, L"one two  three", L"<C-Left><C-Left>", L"one two  three", 4, 4},
        {"ctrl+right skips the word and the gap", {}, L"one two", L"<Home><C-Right>", L"one two", 4, 4},
        {"ctrl+shift+left selects a word", {}, L"one two", L"<C-S-Left>", L"one two", 7, 4},
        {"ctrl+backspace deletes a word", {}, L"one two", L"<C-BS>", L"one ", 4, 4},
        {"chinese is one word", {}, L"\u4F60\u597D world", L"<Home><C-Right>", L"\u4F60\u597D world", 3, 3},
        {"ctrl+a selects everything", {}, L"abc", L"<Home><C-A>", L"abc", 0, 3},
        {"undo takes back a typed run", {}, L"ab", L"cde<C-Z>", L"ab", 2, 2},
        {"undo twice redoes", {}, L"ab", L"cd<C-Z><C-Z>", L"abcd", 4, 4},
        {"undo a deletion", {}, L"abc", L"<BS><BS><C-Z>", L"abc", 3, 3},
        {"copy and paste", {}, L"abc", L"<S-Left><S-Left><C-C><End><C-V>", L"abcbc", 5, 5, L"bc"},
        {"cut", {}, L"abc", L"<S-Home><C-X>", L"", 0, 0, L"abc"},
        {"shift+delete cuts, shift+insert pastes", {}, L"ab", L"<S-Left><S-Del><Home><S-Ins>", L"ba", 1, 1, L"b"},
        {"enter in one line is ignored", {}, L"a", L"<Enter>b", L"ab", 2, 2},
        {"enter in multi-line breaks the line", EditOptions{.multiLine = true}, L"ab", L"<Left><Enter>", L"a\nb", 2, 2},
        {"up and down keep the column", EditOptions{.multiLine = true}, L"abcd\nxy\nlmnop", L"<Up><Up>", L"abcd\nxy\nlmnop", 2, 2},
        {"down to a shorter line stops at its end", EditOptions{.multiLine = true}, L"abcd\nxy", L"<C-Home><End><Down>", L"abcd\nxy", 7, 7},
        {"home in multi-line is the line start", EditOptions{.multiLine = true}, L"ab\ncd", L"<Home>", L"ab\ncd", 3, 3},
        {"ctrl+end in multi-line is the text end", EditOptions{.multiLine = true}, L"ab\ncd", L"<C-Home><C-End>", L"ab\ncd", 5, 5},
        {"number-only drops letters", EditOptions{.numberOnly = true}, L"", L"1a2-3", L"123", 3, 3},
        {"limit stops typing", EditOptions{.limit = 3}, L"", L"abcdef", L"abc", 3, 3},
        {"limit lets a replacement in", EditOptions{.limit = 3}, L"abc", L"<S-Left>Z", L"abZ", 3, 3},
        {"password text cannot be copied", EditOptions{.password = true}, L"secret", L"<C-A><C-C>", L"secret", 0, 6, L"unchanged"},
        {"read-only moves but does not change", EditOptions{.readOnly = true}, L"abc", L"x<BS><Left><S-Left><C-X>", L"abc", 2, 1,
         L"unchanged"},
        {"composition is not text until committed", {}, L"a", L"{\u4E2D\u6587|2}", L"a", 1, 1},
        {"committed composition replaces the selection", {}, L"ab", L"<S-Left>{zh|2}\u4E2D", L"a\u4E2D", 2, 2},
    };
    for (const auto& c : cases) {
        TextEditor editor;
        editor.Options() = c.options;
        editor.SetText(c.start);
        NoteClipboard clipboard;
        // Cases that name unchanged as the expected clipboard check that nothing was copied or
        // cut.
        clipboard.text = L"unchanged";
        RunScript(editor, c.script, clipboard);
        EXPECT_EQ(editor.GetText(), c.text) << c.what;
        EXPECT_EQ(editor.GetAnchor(), c.anchor) << c.what;
        EXPECT_EQ(editor.GetCaret(), c.caret) << c.what;
        if (c.clipboard)
            EXPECT_EQ(clipboard.text, c.clipboard) << c.what;
    }
}

TEST(TextEditor, WordAtAPosition)
{
    struct Case {
        std::size_t pos, from, to;
    } cases[] = {{0, 0, 3}, {2, 0, 3}, {3, 3, 5}, {4, 3, 5}, {6, 5, 12}, {12, 5, 12}};
    for (const auto& c : cases) {
        TextEditor editor;
        editor.SetText(L"one, \u4F60\u597Dworld");
        editor.SelectWordAt(c.pos);
        EXPECT_EQ(editor.SelStart(), c.from) << c.pos;
        EXPECT_EQ(editor.SelEnd(), c.to) << c.pos;
    }
}

TEST(TextEditor, PastedTextFollowsTheFieldsRules)
{
    struct Case {
        const char* what;
        EditOptions options;
        const wchar_t* pasted;
        const wchar_t* text;
    } cases[] = {
        {"one line takes the first line", {}, L"first\r\nsecond", L"first"},
        {"multi-line keeps lines, CR LF becomes LF", EditOptions{.multiLine = true}, L"a\r\nb\rc", L"a\nb\nc"},
        {"number-only keeps the digits", EditOptions{.numberOnly = true}, L"12ab34", L"1234"},
        {"the limit cuts what is pasted", EditOptions{.limit = 4}, L"abcdefgh", L"abcd"},
        {"control characters are dropped", {}, L"a\x01\x1B" L"b", L"ab"},
    };
    for (const auto& c : cases) {
        TextEditor editor;
        editor.Options() = c.options;
        NoteClipboard clipboard;
        // Each case pastes into an empty editor, so the result is the pasted text after the
        // field's rules alone.
        clipboard.text = c.pasted;
        editor.Paste(clipboard);
        EXPECT_EQ(editor.GetText(), c.text) << c.what;
    }
}

TEST(TextEditor, PasswordIsShownMasked)
{
    TextEditor editor;
    editor.Options() = EditOptions{.password = true};
    // GetDisplayText repeats passwordChar once per character while GetText keeps the real
    // characters.
    editor.Options().passwordChar = L'\u25CF';
    editor.SetText(L"abc");
    EXPECT_EQ(editor.GetDisplayText(), L"\u25CF\u25CF\u25CF");
    EXPECT_EQ(editor.GetText(), L"abc");
}

// ---- the field in a window ----

namespace {

constexpr UINT kEditId = 7;

// A fatal failure in SetUp skips the test body, so every test can use edit without checking it.
struct EditWindowTest : ::testing::Test {
    TestDialog dialog;
    MEdit* edit = nullptr;

    void SetUp() override
    {
        dialog.onInit = [this](TestDialog& d) {
            edit = static_cast<MEdit*>(d.CreateControl(L"MEdit", kEditId, Rect(20, 20, 220, 50), L"", 1, 1));
        };
        ASSERT_TRUE(dialog.Open());
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override
    {
        // Clears SDL's modifier state so no test starts with Shift or Ctrl still held.
        SDL_SetModState(KMOD_NONE);
        dialog.DestroyWindow();
        PumpMessages();
    }

    // The SDL window behind the dialog, found by its title.
    Uint32 SdlWindowId()
    {
        // Scans ids downward from 4096 and returns the highest one whose window is titled Test, or
        // 0 when none is found.
        for (Uint32 id = 4096; id > 0; --id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w && std::string(SDL_GetWindowTitle(w)) == "Test")
                return id;
        }
        return 0;
    }
    void Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
    {
        // The modifiers go both into SDL's global state and into the event, and are reset once the
        // event has been pumped, so later events carry none.
        SDL_SetModState(SDL_Keymod(mod));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SdlWindowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        PumpMessages();
        SDL_SetModState(KMOD_NONE);
    }
    // Text as the desktop's text input delivers it (typed or committed by an input method).
    void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SdlWindowId();
        // snprintf cuts the UTF-8 text to the event's fixed buffer and always ends it with a null.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        SDL_PushEvent(&e);
        PumpMessages();
    }
    void Composing(const char* utf8, int cursor)
    {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = SdlWindowId();
        std::snprintf(e.edit.text, sizeof e.edit.text, "%s", utf8);
        // start is the cursor position inside the composition.
        e.edit.start = cursor;
        SDL_PushEvent(&e);
        PumpMessages();
    }
    // The editor closes a moment after the focus went elsewhere (a window timer).
    bool WaitUntilClosed(MEdit* field)
    {
        // The closing waits on a timer, so this pumps the real message queue for up to 10 seconds
        // and returns whether editing ended.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (field->IsEditFocused() && std::chrono::steady_clock::now() < end) {
            Message m;
            if (GetMessageW(m))
                DispatchMessageW(m);
        }
        return !field->IsEditFocused();
    }
    void Click(int x, int y)
    {
        dialog.Deliver(WM_MOUSEMOVE, 0, At(x, y));
        dialog.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        dialog.Deliver(WM_LBUTTONUP, 0, At(x, y));
        PumpMessages();
    }
    // Notification codes for the field, in the order they were recorded.
    std::vector<UINT> Codes()
    {
        std::vector<UINT> codes;
        for (const auto& n : dialog.notes)
            if (n[0] == LPARAM(kEditId))
                codes.push_back(UINT(n[1]));
        return codes;
    }
};

} // namespace

TEST_F(EditWindowTest, ClickOpensTheEditorAndTypedTextArrives)
{
    edit->SetEditText(L"ab");
    Click(100, 35);
    ASSERT_TRUE(edit->IsEditFocused());
    EXPECT_EQ(edit->GetEditor().GetCaret(), 2u) << "the caret starts at the end";
    // Opening the editor turns on SDL's text input; closing turns it off again, as checked further
    // down.
    EXPECT_TRUE(SDL_IsTextInputActive());

    Text("c");
    Key(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LSHIFT);
    Text("\xE4\xB8\xAD"); // a committed Chinese character replaces the selected "c"
    EXPECT_EQ(edit->GetEditText(), L"ab\u4E2D");
    // Ctrl+Z takes back the replacement in one step, bringing back abc.
    Key(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL);
    EXPECT_EQ(edit->GetEditText(), L"abc");

    // A press on an empty spot of the window ends the edit.
    Click(300, 200);
    EXPECT_TRUE(WaitUntilClosed(edit));
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(edit->GetTitle(), L"abc");
    // Three MN_TEXTCHANGED: typing c, the replacement and the undo. Key-down notes are erased
    // first because the keys above may add them.
    const std::vector<UINT> expected = {MN_EDITBEGIN,   MN_LBUTTONDOWN, MN_CLICK,       MN_TEXTCHANGED,
                                        MN_TEXTCHANGED, MN_TEXTCHANGED, MN_EDITEND};
    auto codes = Codes();
    std::erase(codes, MN_KEYDOWN);
    EXPECT_EQ(codes, expected);
}

// A caret blink repaints the caret's few pixels only; the text around it stays in the picture.
TEST_F(EditWindowTest, TextSurvivesPaintsOfTheCaretAlone)
{
    edit->SetTextColor(0xFFFF0000);
    edit->SetEditText(L"WWWWWWWW");
    Click(100, 35);
    ASSERT_TRUE(edit->IsEditFocused());
    // Counts strongly red pixels, red above 0xC0 and green below 0x40, inside the field's
    // rectangle, where the red text is drawn.
    auto redPixels = [&] {
        const Canvas& b = *dialog.GetPaintManager().GetBackBuffer();
        int red = 0;
        for (int x = 20; x < 220; ++x)
            for (int y = 20; y < 50; ++y)
                red += (b.GetPixel(x, y) >> 16 & 0xFF) > 0xC0 && (b.GetPixel(x, y) >> 8 & 0xFF) < 0x40;
        return red;
    };
    dialog.Invalidate();
    PumpMessages();
    const int whole = redPixels();
    EXPECT_GT(whole, 100);
    // A caret blink may lose at most 30 red pixels, about the caret's area; a repaint of the field
    // without its text would lose far more than that.
    dialog.Deliver(WM_TIMER, TIMER_CARET);
    PumpMessages();
    EXPECT_GE(redPixels(), whole - 30);
}

TEST_F(EditWindowTest, InputMethodCompositionShowsAndCommits)
{
    Click(100, 35);
    // The composition lives in the editor apart from the text; an empty one clears it before the
    // committed character arrives as text input.
    Composing("ni", 2);
    EXPECT_EQ(edit->GetEditor().GetComposition(), L"ni");
    EXPECT_EQ(edit->GetEditText(), L"") << "composed text is not yet part of the text";
    Composing("", 0);
    Text("\xE4\xBD\xA0"); // 你
    EXPECT_EQ(edit->GetEditor().GetComposition(), L"");
    EXPECT_EQ(edit->GetEditText(), L"\u4F60");
}

TEST_F(EditWindowTest, TextInputIsIgnoredWhileNotEditing)
{
    edit->SetEditText(L"x");
    // WM_CHAR goes straight to the window while the editor is closed; the field keeps its text and
    // text input stays off.
    dialog.Deliver(WM_CHAR, 'y', 1);
    EXPECT_EQ(edit->GetEditText(), L"x");
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(EditWindowTest, MouseSelectsAndTheClipboardIsTheDesktops)
{
    edit->SetEditText(L"hello world");
    Click(100, 35);
    // er is the text area inside the field; pressing at its left edge and dragging to its last
    // column selects all 11 characters of hello world.
    const Rect er = edit->GetEditorRect();
    // Press at the start of the text and drag to its end.
    dialog.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(er.left, 35));
    dialog.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(er.right - 1, 35));
    dialog.Deliver(WM_LBUTTONUP, 0, At(er.right - 1, 35));
    EXPECT_EQ(edit->GetEditor().SelStart(), 0u);
    EXPECT_EQ(edit->GetEditor().SelEnd(), 11u);
    Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    // Ctrl+C in the window writes to the platform backend's clipboard, and Ctrl+V reads it back
    // from there, doubling the text to 22 characters.
    EXPECT_EQ(GetPlatformBackend().GetClipboardText(), L"hello world");
    Key(SDLK_END, SDL_SCANCODE_END);
    Key(SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    EXPECT_EQ(edit->GetEditText(), L"hello worldhello world");

    // A double click selects the word under the pointer.
    Key(SDLK_HOME, SDL_SCANCODE_HOME);
    // The press at er.left + 2 lies in hello, so the word 0..5 is selected without the following
    // space.
    dialog.Deliver(WM_LBUTTONDBLCLK, MK_LBUTTON, At(er.left + 2, 35));
    dialog.Deliver(WM_LBUTTONUP, 0, At(er.left + 2, 35));
    EXPECT_EQ(edit->GetEditor().SelStart(), 0u);
    EXPECT_EQ(edit->GetEditor().SelEnd(), 5u);
}

TEST_F(EditWindowTest, LimitNumberOnlyAndReadOnlyHoldInTheWindow)
{
    edit->SetNumberOnly(1);
    edit->SetLimitText(4);
    Click(100, 35);
    // One text event with seven characters: letters are dropped and the limit of 4 cuts the digits
    // after 1234.
    Text("1a2b345");
    EXPECT_EQ(edit->GetEditText(), L"1234");
    Click(300, 200);
    ASSERT_TRUE(WaitUntilClosed(edit));

    edit->SetReadOnly(1);
    dialog.notes.clear();
    // Clearing notes first isolates this click: a read-only field sends press and click but no
    // MN_EDITBEGIN.
    Click(100, 35);
    EXPECT_FALSE(edit->IsEditFocused()) << "a read-only field does not open its editor";
    EXPECT_EQ(Codes(), (std::vector<UINT>{MN_LBUTTONDOWN, MN_CLICK}));
}

TEST_F(EditWindowTest, EditorInsideAContainerKeepsEditingOnAPressInsideIt)
{
    // A second field nested in the first's owner is enough: the focus is handed to the
    // top-level control first and comes back to the field within the same press.
    auto* outer = dialog.AddProbe(40, Rect(10, 60, 390, 200));
    auto* inner = static_cast<MEdit*>(outer->AddChild(std::make_unique<MEdit>(outer, 41, Rect(20, 80, 220, 110), L"abc"), 1));
    inner->SetManager(outer->GetManager());
    Click(100, 95);
    ASSERT_TRUE(inner->IsEditFocused());
    Click(30, 95); // inside again: the caret moves, the focus is back, the edit goes on
    EXPECT_TRUE(inner->IsEditFocused());
    EXPECT_TRUE(inner->IsFocused());
    EXPECT_EQ(dialog.GetPaintManager().GetFocusControl(), inner);
    // x 30 lies left of the end of abc, so the caret must end before index 3.
    EXPECT_LT(inner->GetEditor().GetCaret(), 3u);
    Click(300, 300);
    EXPECT_TRUE(WaitUntilClosed(inner));
}

TEST_F(EditWindowTest, PasswordFieldDrawsMasksNotText)
{
    edit->EnablePassWord(1);
    edit->SetEditText(L"WWWWWW");
    dialog.Invalidate();
    PumpMessages();
    const Canvas* picture = dialog.GetPaintManager().GetBackBuffer();
    ASSERT_NE(picture, nullptr);
    // The masks are narrower than the wide letters would be: nothing is drawn far to the right.
    const Size letters = MRender::MeasureString(L"WWWWWW", edit->GetFontSpec());
    const Size masks = MRender::MeasureString(L"******", edit->GetFontSpec());
    ASSERT_GT(letters.cx, masks.cx + 10);
    const Rect er = edit->GetEditorRect();
    int lit = 0;
    // From 4 pixels past where the masks end up to where the letters would end, no pixel may be
    // bright in its low byte.
    for (int x = er.left + masks.cx + 4; x < er.left + letters.cx; ++x)
        for (int y = er.top; y < er.bottom; ++y)
            if ((Pixel(*picture, x, y) & 0xFF) > 0xA0)
                ++lit;
    EXPECT_EQ(lit, 0);
}
