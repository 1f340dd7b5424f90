/*
 * Implements a text field that rests as a drawn caption and opens an in-place editor when pressed.
 * ShowEditor loads the title into the TextEditor, takes the focus and creates the caret;
 * HideEditor writes the edited text back into the title and sends MN_EDITEND. While the editor is
 * open, key, character and IME messages go to the TextEditor, and each Result passes through
 * ApplyResult. ApplyResult places the caret, scrolling across and, in multi-line mode, by whole
 * lines, and copies any change into the title. Mouse handling maps points to text indices through
 * IndexFromPoint, and DrawText paints the selection, text and composition underline from the same
 * line split and metrics; an optional icon strip adds a button at the right edge with its own
 * state.
 */
#include "lumo/MEdit.h"

#include "FaceCache.h"
#include "StripFace.h"
#include "lumo/ControlFactory.h"
#include "lumo/MRender.h"
#include "lumo/MWindow.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"
#include "lumo/TextInput.h"
#include "lumo/Theme.h"

namespace Lumo {
namespace {

// The control timer that closes the editor when a press took the focus elsewhere.
constexpr UINT kFocusCheckKey = 0xED17;
// Sentinel for m_editBkColor: while it holds this value, the open editor paints no background of
// its own.
constexpr COLORREF kNoColor = 0xFFFFFFFF;
// Selected text stays white on the deep accent (contrast above 4.5:1).
constexpr ARGB kSelectionColor = CurrentTheme().accentDeep;
// Colour of the placeholder tip that DrawText shows for a closed, empty field.
constexpr ARGB kTipText = 0xFF8A96A3;

// Factory used by the registrations below; it builds one control class from the common constructor
// arguments.
template <typename T>
std::unique_ptr<MControl> Make(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
{
    return std::make_unique<T>(parent, id, rect, title, visible, enabled);
}

// Registers the class names with the control factory so containers can create these fields by
// name, as MListBox does for its rename field.
const ControlRegistration kEdit{{L"MEdit", Make<MEdit>, true, true, true, EnabledArg::Used}};
const ControlRegistration kRichEdit{{L"MRichEdit", Make<MRichEdit>, true, true, true, EnabledArg::Used}};
const ControlRegistration kEditEx{{L"MEditEx", Make<MEditEx>, true, true, true, EnabledArg::Used}};

// Splits on '\n' only and always returns at least one line: empty text gives one empty line, and
// "a\n" gives "a" and "". Callers rely on this to index lines[0] and lines.size() - 1, and to
// count one character per break when adding up line starts.
std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

// Asks the platform backend whether a key is held at this moment; used to read Shift and Control
// during an event.
bool IsHeld(UINT vk) { return GetPlatformBackend().IsKeyHeld(vk); }

} // namespace

MEdit::MEdit(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled)
{
    m_tabStop = 1;
    m_dblClk = 1;
    // The state indexes the face cells: 0 resting, 1 hovered, 2 pressed, 3 disabled.
    m_state = enabled ? 0 : 3;
}

// Text input started by PlaceCaret is stopped if the control goes away while its editor is open.
MEdit::~MEdit()
{
    if (m_editing)
        GetPlatformBackend().StopTextInput();
}

MRichEdit::MRichEdit(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MEdit(parent, id, rect, title, visible, enabled)
{
    // A rich edit differs only in starting in multi-line mode.
    m_editor.Options().multiLine = true;
}

// ---- settings ----

std::wstring MEdit::GetEditText() const { return m_editing ? m_editor.GetText() : m_title; }

// While the editor is open, the new title also replaces the editor's text, and the caret is placed
// again for that text.
void MEdit::SetControlTitle(const wchar_t* title)
{
    MControlFont::SetControlTitle(title);
    if (m_editing) {
        m_editor.SetText(m_title);
        PlaceCaret();
    }
}

void MEdit::SetEditText(const wchar_t* text) { SetTitle(text); }

// Acts only while the editor is open. The selection is reported as a move, so the caret is placed
// and the field repainted without a change notice.
void MEdit::SetSel(std::size_t anchor, std::size_t caret)
{
    if (!m_editing)
        return;
    m_editor.SetSelection(anchor, caret);
    ApplyResult(TextEditor::Result::Moved);
}

void MEdit::SetLimitText(int limit) { m_editor.Options().limit = limit; }
// Turning read-only on closes an open editor, which commits its text; ShowEditor then refuses to
// open.
void MEdit::SetReadOnly(int readOnly)
{
    m_editor.Options().readOnly = readOnly != 0;
    if (readOnly)
        HideEditor();
}
void MEdit::SetNumberOnly(int numberOnly) { m_editor.Options().numberOnly = numberOnly != 0; }
void MEdit::EnablePassWord(int password)
{
    m_editor.Options().password = password != 0;
    UpdateControl(1);
}
// A zero character falls back to '*'.
void MEdit::SetPassWordChar(wchar_t c)
{
    m_editor.Options().passwordChar = c ? c : L'*';
    UpdateControl(1);
}
void MEdit::EnableMultLine(int multiLine) { m_editor.Options().multiLine = multiLine != 0; }
void MEdit::SetEditBKColor(COLORREF color)
{
    m_editBkColor = color;
    UpdateControl(1);
}
void MEdit::SetEditFont(const wchar_t* name, int size, int style) { SetFont(name, size, style); }
void MEdit::SetTextRect(Rect rect)
{
    m_textRect = rect;
    UpdateControl(1);
}
void MEdit::SetTipInfo(const wchar_t* text)
{
    m_tip = text ? text : L"";
    UpdateControl(1);
}

// Returns 1 once the strip is loaded through the paint manager. With no manager or path, or when
// the resource cannot be added, the icon stays as it was and 0 is returned.
int MEdit::SetIconImage(const wchar_t* path, int frames)
{
    if (!m_manager || !path)
        return 0;
    const ImgResInfo* info = m_manager->AddImgResInfo(path, frames);
    if (!info)
        return 0;
    m_icon = info;
    SetControlRect(m_rect); // places the button
    UpdateControl(1);
    return 1;
}

void MEdit::SetControlRect(Rect rect)
{
    MControlFont::SetControlRect(rect);
    if (m_icon) {
        // A square button at the right edge, as high as the strip's frames allow.
        const int size = std::min(m_icon->frameWidth, rect.Height());
        // Example: a 30-pixel-high field with 24-pixel frames gives a 24-pixel button 3 pixels
        // down, ending 4 pixels inside the right edge.
        const int top = rect.top + (rect.Height() - size) / 2;
        m_buttonRect = Rect(rect.right - size - 4, top, rect.right - 4, top + size);
    }
    // The caret follows the field when it moves or resizes.
    if (m_editing)
        PlaceCaret();
}

void MEdit::SetControlEnabled(int enabled)
{
    MControlFont::SetControlEnabled(enabled);
    // Disabling closes the editor first; when HideEditor reports false, the state is left
    // unchanged.
    if (!enabled && !HideEditor())
        return;
    m_state = enabled ? 0 : 3;
}

// A set m_textRect is taken relative to the control's top-left corner and used as given. Otherwise
// the area keeps 6 pixels from the sides and stops 2 pixels before an icon button. A one-line
// field gets a band one line high, centred vertically; a multi-line field fills the inset
// rectangle.
Rect MEdit::GetEditorRect() const
{
    if (!m_textRect.IsRectEmpty()) {
        Rect r = m_textRect;
        r.OffsetRect(m_rect.left, m_rect.top);
        return r;
    }
    Rect r = m_rect;
    if (!m_buttonRect.IsRectEmpty())
        r.right = m_buttonRect.left - 2;
    if (m_editor.Options().multiLine) {
        r.DeflateRect(6, 6);
    } else {
        r.left += 6;
        r.right -= 6;
        // Example: LineHeight 18 and font size 20 give a band of 22, which in a 30-pixel field
        // starts 4 pixels down.
        const int band = std::max(LineHeight(), m_fontSize + 2);
        r.top = m_rect.top + (m_rect.Height() - band) / 2;
        r.bottom = r.top + band;
    }
    return r;
}

// Measures a fixed sample string, so every line has the same height whatever it contains.
int MEdit::LineHeight() const { return MRender::MeasureString(L"Ag\u4E2D", GetFontSpec()).cy; }

// Pixel offset of a character boundary within one line: the width of the text before it, with the
// index clamped to the line length.
int MEdit::XOfIndex(const std::wstring& line, std::size_t index) const
{
    if (index == 0)
        return 0;
    return MRender::MeasureString(line.substr(0, std::min(index, line.size())), GetFontSpec()).cx;
}

// ---- the editor ----

bool MEdit::ShowEditor()
{
    // Read-only and disabled fields report success without opening, so callers carry on as if the
    // press had been handled.
    if (m_editor.Options().readOnly || !m_enabled)
        return true;
    // Cancels a pending focus check, so a press that brings the focus back does not close the
    // editor.
    if (m_manager)
        m_manager->KillTimer(this, kFocusCheckKey);
    // Already open: only the focus flag is renewed.
    if (m_editing) {
        m_focused = 1;
        return true;
    }
    // The editor starts from the committed title, with both scroll positions reset.
    m_editor.SetText(m_title);
    m_editing = 1;
    m_focused = 1;
    m_scrollX = 0;
    m_firstLine = 0;
    if (m_manager) {
        if (m_manager->GetFocusControl() != this)
            m_manager->SetFocusControl(this);
        // The caret is one pixel wide and one line high.
        m_manager->CreateCaret(nullptr, 1, LineHeight());
        m_manager->ShowCaret(1);
    }
    PlaceCaret();
    UpdateControl(1);
    // Callers stop handling the press when this notification returns false.
    return Notify(MN_EDITBEGIN);
}

// Closes the editor: hides the caret if this control owns it, clears any IME composition, stops
// platform text input and commits the text. Returns true at once when the editor is already
// closed; otherwise returns the result of sending MN_EDITEND.
bool MEdit::HideEditor()
{
    if (!m_editing)
        return true;
    if (m_manager) {
        m_manager->KillTimer(this, kFocusCheckKey);
        if (m_manager->GetCurrentCaretObject() == this)
            m_manager->ShowCaret(0);
    }
    m_editing = 0;
    m_focused = 0;
    m_selecting = false;
    m_editor.SetComposition(L"", 0);
    GetPlatformBackend().StopTextInput();
    // The base setter is used so MEdit's own override does not write the title back into the
    // editor being closed.
    if (m_editor.GetText() != m_title)
        MControlFont::SetControlTitle(m_editor.GetText().c_str());
    m_scrollX = 0;
    m_firstLine = 0;
    UpdateControl(1);
    return Notify(MN_EDITEND);
}

// Gaining focus cancels a pending check. Losing it while editing schedules a zero-delay timer when
// the manager has a window, so OnControlTimer decides later; with no window, the editor closes at
// once.
int MEdit::SetControlFocus(int focus)
{
    if (focus) {
        m_focused = 1;
        if (m_manager)
            m_manager->KillTimer(this, kFocusCheckKey);
        return 0;
    }
    m_focused = 0;
    // A press inside an edit that sits in a container passes the focus through the
    // container on its way back here; the editor closes only when it does not come back.
    if (m_editing) {
        if (m_manager && m_manager->GetHwnd())
            m_manager->SetTimer(this, kFocusCheckKey, 0);
        else
            HideEditor();
    }
    return 0;
}

// Runs for the focus check and closes the editor only if the focus has not come back since
// SetControlFocus(0).
int MEdit::OnControlTimer()
{
    if (m_manager)
        m_manager->KillTimer(this, kFocusCheckKey);
    if (m_editing && !m_focused)
        HideEditor();
    return 0;
}

// Ignored results do nothing. Moved and Changed both place the caret and repaint; Changed also
// copies the editor text into the title and returns the MN_TEXTCHANGED result, which key handling
// uses to stop early.
bool MEdit::ApplyResult(TextEditor::Result result)
{
    if (result == TextEditor::Result::Ignored)
        return true;
    PlaceCaret();
    UpdateControl(1);
    if (result == TextEditor::Result::Changed) {
        MControlFont::SetControlTitle(m_editor.GetText().c_str());
        return Notify(MN_TEXTCHANGED);
    }
    return true;
}

// Finds the caret's line and column in the display text and inserts any IME composition at that
// column, so the measured x lands on the composition cursor.
void MEdit::PlaceCaret()
{
    if (!m_editing)
        return;
    const Rect er = GetEditorRect();
    const int lh = LineHeight();
    const auto lines = SplitLines(m_editor.GetDisplayText());
    const std::size_t caret = m_editor.GetCaret();
    const std::size_t line = m_editor.LineOf(caret);
    const std::size_t column = caret - m_editor.LineStart(caret);
    std::wstring shown = line < lines.size() ? lines[line] : std::wstring();
    std::size_t at = column;
    if (!m_editor.GetComposition().empty()) {
        shown.insert(std::min(column, shown.size()), m_editor.GetComposition());
        at += std::size_t(m_editor.GetCompositionCursor());
    }
    const int x = XOfIndex(shown, at);
    // Scroll so that the caret stays in view.
    if (m_editor.Options().multiLine) {
        const std::size_t visible = std::size_t(std::max(1, er.Height() / std::max(1, lh)));
        if (line < m_firstLine)
            m_firstLine = line;
        else if (line >= m_firstLine + visible)
            m_firstLine = line - visible + 1;
    }
    // Horizontal example: with room 100 and m_scrollX 0, a caret at x 130 scrolls the view to 30.
    // Moving left of the view jumps a third of the room further back, so x 50 with room 99 and
    // m_scrollX 80 gives 17.
    const int room = std::max(1, er.Width() - 2);
    if (x - m_scrollX > room)
        m_scrollX = x - room;
    else if (x < m_scrollX)
        m_scrollX = std::max(0, x - room / 3);
    const int top = m_editor.Options().multiLine ? er.top + int(line - m_firstLine) * lh
                                                 : er.top + (er.Height() - lh) / 2;
    const int cx = er.left + x - m_scrollX;
    if (m_manager) {
        m_manager->SetCaretPos(this, cx, top);
        // The caret's rectangle, in screen coordinates, is passed to platform text input on every
        // placement.
        if (MWindow* window = m_manager->GetMDialog())
            GetPlatformBackend().StartTextInput(window->ClientToScreen(Rect(cx, top, cx + 1, top + lh)));
    }
}

std::size_t MEdit::IndexFromPoint(Point pt) const
{
    const Rect er = GetEditorRect();
    const int lh = std::max(1, LineHeight());
    const auto lines = SplitLines(m_editor.GetDisplayText());
    std::size_t line = 0;
    if (m_editor.Options().multiLine && pt.y >= er.top)
        line = std::min(lines.size() - 1, m_firstLine + std::size_t((pt.y - er.top) / lh));
    const std::wstring& text = lines[line];
    const int x = pt.x - er.left + m_scrollX;
    std::size_t best = 0;
    int previous = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        const int w = XOfIndex(text, i);
        if (x < (previous + w) / 2)
            break;
        best = i;
        previous = w;
    }
    // The result is an offset into the whole text, counted from the start of the chosen line.
    return m_editor.LineStartOfLine(line) + best;
}

// ---- input ----

void MEdit::SetState(int state)
{
    // Repaints only on a real change.
    if (state == m_state)
        return;
    m_state = state;
    UpdateControl(0);
}

int MEdit::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // A drag that began with a press in the open editor extends the selection to the point.
    if (m_selecting && m_editing) {
        const std::size_t at = IndexFromPoint(pt);
        if (at != m_editor.GetCaret()) {
            m_editor.MoveCaret(at, true);
            ApplyResult(TextEditor::Result::Moved);
        }
        return 1;
    }
    // While the field is pressed, the hover states stay as they are.
    if (m_pressed)
        return 1;
    const bool inside = m_rect.PtInRect(pt);
    // The field and button states are packed into one number so a change to either is seen; state
    // 1 with button 1 gives 5.
    const int before = m_state + m_buttonState * 4;
    m_state = inside ? 1 : 0;
    m_buttonState = OnButton(pt) ? 1 : 0;
    if (m_state + m_buttonState * 4 != before)
        UpdateControl(0);
    return 1;
}

// Presses outside the field, or while it is disabled, are not handled. A press on the icon button
// closes the editor first and reports MN_ITEMDOWN only if that close succeeds.
int MEdit::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    if (OnButton(pt)) {
        m_buttonPressed = true;
        m_buttonState = 2;
        if (!HideEditor())
            return 1;
        UpdateControl(0);
        Notify(MN_ITEMDOWN);
        return 1;
    }
    SetState(2);
    if (m_editing) {
        // A press in the open editor places the caret; with Shift it extends the selection.
        m_editor.MoveCaret(IndexFromPoint(pt), IsHeld(VK_SHIFT));
        m_selecting = true;
        ApplyResult(TextEditor::Result::Moved);
    } else {
        if (!ShowEditor())
            return 1;
        // Dragging starts only if the editor actually opened; read-only fields stay closed.
        m_selecting = m_editing != 0;
    }
    Notify(MN_LBUTTONDOWN);
    return 1;
}

int MEdit::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // A release always ends a drag selection.
    m_selecting = false;
    const bool inside = m_rect.PtInRect(pt);
    // A button press completes as MN_BUTTONUP only when released over the button and the editor
    // then closes successfully.
    if (m_buttonPressed) {
        m_buttonPressed = false;
        m_buttonState = inside && OnButton(pt) ? 1 : 0;
        UpdateControl(0);
        if (m_buttonState == 1 && HideEditor())
            Notify(MN_BUTTONUP);
        return 1;
    }
    if (!inside) {
        m_state = 0;
        m_buttonState = 0;
        UpdateControl(0);
        return 1;
    }
    // MN_CLICK needs the press to have started on the field, seen as state 2 still being set.
    const int before = m_state;
    SetState(1);
    if (before == 2)
        Notify(MN_CLICK);
    return 1;
}

// With no open editor, or over the button, a double click acts as a press. Inside the open editor,
// it selects the word under the point and ends any drag.
int MEdit::OnControlLButtonDblClk(UINT flags, Point pt)
{
    if (!m_editing || OnButton(pt))
        return OnControlLButtonDown(flags, pt);
    SetState(2);
    m_editor.SelectWordAt(IndexFromPoint(pt));
    m_selecting = false;
    ApplyResult(TextEditor::Result::Moved);
    return 1;
}

// Closed: Space on a focused field acts as a click, sending MN_CLICK only if MN_LBUTTONDOWN
// returns true. Open: Tab and Escape are left for the dialog, and every other key goes to the
// TextEditor with the custom clipboard, if one is set.
int MEdit::OnControlKeyDown(UINT key, UINT, UINT)
{
    if (!m_editing) {
        if (key == VK_SPACE && m_focused && m_enabled) {
            if (Notify(MN_LBUTTONDOWN))
                Notify(MN_CLICK);
            return 1;
        }
        return 0;
    }
    if (key == VK_TAB || key == VK_ESCAPE)
        return 0;
    const bool ctrl = IsHeld(VK_CONTROL);
    const auto result = m_editor.KeyDown(key, IsHeld(VK_SHIFT), ctrl, m_clipboard ? *m_clipboard : SystemClipboard());
    if (!ApplyResult(result))
        return 1;
    if (key == VK_RETURN && !m_editor.Options().multiLine)
        return 0; // Enter in a one-line field is the dialog's
    return 1;
}

// Only an open, focused editor takes messages. WM_CHAR is consumed either way but inserted only
// when m_charMessage is set. A composition update replaces the editor's composition and redraws it
// at the caret.
int MEdit::OnWindowMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (!m_editing || !m_focused)
        return 0;
    if (message == WM_CHAR) {
        if (m_charMessage)
            ApplyResult(m_editor.InsertText(std::wstring(1, wchar_t(wParam))));
        return 1;
    }
    if (message == WM_IME_COMPOSITION) {
        const auto composition = m_manager ? TextInput::GetComposition(m_manager->GetHwnd()) : TextInput::Composition{};
        m_editor.SetComposition(composition.text, composition.cursor);
        PlaceCaret();
        UpdateControl(1);
        return 1;
    }
    return 0;
}

// ---- drawing ----

void MEdit::DrawControl(Canvas& dc, Rect)
{
    if (m_rect.IsRectEmpty())
        return;
    // Frames come from m_image when set, otherwise from the plain face; cell 2 is shown while
    // editing.
    Face::DrawCells(*this, dc, 4, m_enabled ? (m_editing ? 2 : m_state) : 3, [&](Canvas& cache, int i, const Rect& cell) {
        if (m_image)
            Face::DrawFrame(cache, m_image, i, cell, 8);
        else
            PlainFace::Draw(cache, cell, i);
    });
    if (m_icon) {
        // A disabled field shows frame 3 of the button whatever its state.
        const int frame = m_enabled ? m_buttonState : 3;
        StripFace::DrawFrame(dc, m_icon, frame, m_buttonRect, 0, 0, 0, 0);
    }
    DrawText(dc);
}

// Draws inside the editor rectangle. A closed, empty field shows the tip; otherwise each visible
// line is drawn with the selection behind it and any composition inserted at the caret and
// underlined. A closed password field shows one mask character per title character.
void MEdit::DrawText(Canvas& dc)
{
    const Rect er = GetEditorRect();
    if (er.IsRectEmpty())
        return;
    Canvas::ClipGuard clip(dc, er);
    const FontSpec font = GetFontSpec();
    if (m_editing && m_editBkColor != kNoColor)
        MRender::DrawColor(dc, er, ArgbFromColorRef(m_editBkColor));
    if (!m_editing && m_title.empty()) {
        if (!m_tip.empty())
            MRender::DrawString(dc, m_tip, er, font, kTipText, DT_LEFT,
                                m_editor.Options().multiLine ? DT_TOP : DT_VCENTER);
        return;
    }
    const std::wstring display = m_editing ? m_editor.GetDisplayText()
                                           : (m_editor.Options().password
                                                  ? std::wstring(m_title.size(), m_editor.Options().passwordChar)
                                                  : m_title);
    const auto lines = SplitLines(display);
    const int lh = std::max(1, LineHeight());
    const ARGB color = m_enabled ? m_textColor : CurrentTheme().disabledText;
    const bool multi = m_editor.Options().multiLine;
    // Nothing is selected while the editor is closed.
    const std::size_t selFrom = m_editing ? m_editor.SelStart() : 0, selTo = m_editing ? m_editor.SelEnd() : 0;
    const std::size_t caretLine = m_editor.LineOf(m_editor.GetCaret());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& text = lines[i];
        const std::size_t start = lineStart;
        // lineStart adds one for each '\n' removed by SplitLines, so start is the offset of line i
        // in the whole text; lines "ab" and "cd" start at 0 and 3.
        lineStart += text.size() + 1;
        if (multi && i < m_firstLine)
            continue;
        const int top = multi ? er.top + int(i - m_firstLine) * lh : er.top + (er.Height() - lh) / 2;
        // Lines below the area are not drawn.
        if (top >= er.bottom)
            break;
        int offset = -m_scrollX;
        if (!multi && !m_editing) {
            // Alignment applies to a resting one-line field.
            const int tw = XOfIndex(text, text.size());
            if (m_hAlign == DT_CENTER)
                offset = std::max(0, (er.Width() - tw) / 2);
            else if (m_hAlign == DT_RIGHT)
                offset = std::max(0, er.Width() - tw);
        }
        const int left = er.left + offset;
        // Selection behind the text.
        if (selTo > selFrom && selTo > start && selFrom <= start + text.size()) {
            const std::size_t a = std::max(selFrom, start) - start, b = std::min(selTo, start + text.size()) - start;
            int x1 = left + XOfIndex(text, a), x2 = left + XOfIndex(text, b);
            if (selTo > start + text.size())
                x2 += 4; // the selected line break
            MRender::DrawColor(dc, Rect(x1, top, x2, top + lh), kSelectionColor);
        }
        std::wstring shown = text;
        int compX1 = 0, compX2 = 0;
        if (m_editing && i == caretLine && !m_editor.GetComposition().empty()) {
            const std::size_t column = std::min(m_editor.GetCaret() - start, shown.size());
            shown.insert(column, m_editor.GetComposition());
            compX1 = left + XOfIndex(shown, column);
            compX2 = left + XOfIndex(shown, column + m_editor.GetComposition().size());
        }
        // A very wide rectangle leaves the editor clip set above as the only horizontal limit.
        MRender::DrawString(dc, shown, Rect(left, top, left + 100000, top + lh), font, color, DT_LEFT, DT_VCENTER);
        // A thin accent line under the composition marks text not yet committed.
        if (compX2 > compX1)
            MRender::DrawColor(dc, Rect(compX1, top + lh - 2, compX2, top + lh - 1), CurrentTheme().accent);
    }
}

} // namespace Lumo
