/*
 * Holds the text, the selection and a one-level undo of a text field, and turns typing, pasting
 * and editing keys into changes of that state. Every edit goes through ReplaceRange, which
 * enforces the length limit and decides whether to take an undo snapshot. Filter first cleans
 * typed and pasted input by the field's options. The selection is an anchor and a caret, both
 * offsets into m_text that SetSelection keeps within its length. KeyDown maps keys to caret moves,
 * edits, clipboard calls and undo, and reports whether the text changed, only the selection moved,
 * or nothing happened.
 */
#include "lumo/TextEditor.h"

#include "lumo/Messages.h"
#include "lumo/PlatformWindow.h"

#include <cwctype>

namespace Lumo {
namespace {

class DesktopClipboard final : public EditClipboard {
public:
    std::wstring GetText() override { return GetPlatformBackend().GetClipboardText(); }
    void SetText(const std::wstring& text) override { GetPlatformBackend().SetClipboardText(text); }
};

// Letters, digits and the ideographs of East Asian scripts make words; a Chinese run
// is moved over as one word, as most editors do.
bool IsWordChar(wchar_t c) { return c == L'_' || std::iswalnum(wint_t(c)) || c >= 0x2E80; }

} // namespace

EditClipboard& SystemClipboard()
{
    // A function-local static, built on the first call and shared by every later caller.
    static DesktopClipboard clipboard;
    return clipboard;
}

// Replaces the whole text without recording undo. Text past the limit is cut off, both ends of the
// selection go to the end, any composition is dropped, and the undo snapshot is emptied, so Undo
// cannot bring back the old text.
void TextEditor::SetText(const std::wstring& text)
{
    m_text = text;
    if (m_options.limit > 0 && m_text.size() > std::size_t(m_options.limit))
        m_text.resize(std::size_t(m_options.limit));
    m_anchor = m_caret = m_text.size();
    m_composition.clear();
    m_undo = Snapshot{};
    m_run = Run::None;
}

std::wstring TextEditor::GetDisplayText() const
{
    if (!m_options.password)
        return m_text;
    // One mask character per code unit keeps caret offsets in the display text equal to offsets in
    // m_text. A zero passwordChar falls back to '*'.
    return std::wstring(m_text.size(), m_options.passwordChar ? m_options.passwordChar : L'*');
}

void TextEditor::SetSelection(std::size_t anchor, std::size_t caret)
{
    m_anchor = std::min(anchor, m_text.size());
    m_caret = std::min(caret, m_text.size());
    // Any explicit selection change ends the current typing or deleting run, so the next edit
    // takes a fresh undo snapshot.
    m_run = Run::None;
}

void TextEditor::SelectWordAt(std::size_t pos)
{
    pos = std::min(pos, m_text.size());
    // The character right of the position decides, or the one left of it at a word's end.
    std::size_t probe = pos < m_text.size() ? pos : (pos > 0 ? pos - 1 : 0);
    // An empty text, or a line break under the probe, selects nothing and only places the caret.
    if (m_text.empty() || m_text[probe] == L'\n') {
        SetSelection(pos, pos);
        return;
    }
    const bool word = IsWordChar(m_text[probe]);
    std::size_t from = probe, to = probe + 1;
    // The run grows over characters of the probe's class and never crosses a line break. In "ab
    // cd" with pos 3, the probe is a space, so the two spaces 2..4 are selected.
    auto same = [&](wchar_t c) { return c != L'\n' && IsWordChar(c) == word; };
    while (from > 0 && same(m_text[from - 1]))
        --from;
    while (to < m_text.size() && same(m_text[to]))
        ++to;
    SetSelection(from, to);
}

void TextEditor::MoveCaret(std::size_t pos, bool extend)
{
    // With extend the anchor stays put, so the selection grows or shrinks; otherwise both ends
    // land on pos.
    SetSelection(extend ? m_anchor : pos, pos);
}

std::size_t TextEditor::LineStart(std::size_t pos) const
{
    pos = std::min(pos, m_text.size());
    // The search starts at pos-1, so a caret just after a line break counts as the start of the
    // following line.
    const std::size_t nl = pos == 0 ? std::wstring::npos : m_text.rfind(L'\n', pos - 1);
    return nl == std::wstring::npos ? 0 : nl + 1;
}

std::size_t TextEditor::LineEnd(std::size_t pos) const
{
    // A caret sitting on a line break belongs to the line that the break ends.
    const std::size_t nl = m_text.find(L'\n', std::min(pos, m_text.size()));
    return nl == std::wstring::npos ? m_text.size() : nl;
}

std::size_t TextEditor::LineOf(std::size_t pos) const
{
    pos = std::min(pos, m_text.size());
    // Counts the breaks before pos, so line numbers start at 0.
    return std::size_t(std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(pos), L'\n'));
}

std::size_t TextEditor::LineCount() const { return LineOf(m_text.size()) + 1; }

std::size_t TextEditor::LineStartOfLine(std::size_t line) const
{
    std::size_t pos = 0;
    // Asking for a line past the last one gives the end of the text.
    for (std::size_t i = 0; i < line; ++i) {
        const std::size_t nl = m_text.find(L'\n', pos);
        if (nl == std::wstring::npos)
            return m_text.size();
        pos = nl + 1;
    }
    return pos;
}

std::size_t TextEditor::WordLeft(std::size_t pos) const
{
    // Skips the gap left of pos, then the word, and lands on that word's first character. In "foo
    // bar", from 8 it returns 5, and from 5 it returns 0.
    while (pos > 0 && !IsWordChar(m_text[pos - 1]))
        --pos;
    while (pos > 0 && IsWordChar(m_text[pos - 1]))
        --pos;
    return pos;
}

std::size_t TextEditor::WordRight(std::size_t pos) const
{
    const std::size_t n = m_text.size();
    // Goes past the rest of the current word, then past the gap after it, so the caret stops at
    // the start of the next word.
    while (pos < n && IsWordChar(m_text[pos]))
        ++pos;
    while (pos < n && !IsWordChar(m_text[pos]))
        ++pos;
    return pos;
}

std::size_t TextEditor::VerticalMove(std::size_t pos, int lines) const
{
    const std::size_t line = LineOf(pos);
    const std::size_t column = pos - LineStart(pos);
    // Moving up from the first line goes to the very start of the text; moving down from the last
    // line goes to its very end.
    if (lines < 0 && line == 0)
        return 0;
    if (lines > 0 && line + 1 >= LineCount())
        return m_text.size();
    const std::size_t start = LineStartOfLine(lines < 0 ? line - 1 : line + 1);
    // Keeps the column, but no further than the target line's end: column 7 moved onto a
    // 3-character line lands after its third character.
    return std::min(start + column, LineEnd(start));
}

std::wstring TextEditor::Filter(const std::wstring& in, bool pasted) const
{
    std::wstring out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        wchar_t c = in[i];
        if (c == L'\r') {
            // CR LF and lone CR become one line break.
            if (i + 1 < in.size() && in[i + 1] == L'\n')
                continue;
            c = L'\n';
        }
        // Tabs and line breaks survive only in multi-line fields. Other C0 and C1 control
        // characters and DEL are always dropped.
        if (c == L'\n') {
            if (!m_options.multiLine) {
                if (pasted)
                    break; // a one-line field takes the first line of what is pasted
                continue;
            }
        } else if (c == L'\t') {
            if (!m_options.multiLine)
                continue;
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            continue;
        }
        // numberOnly admits only ASCII digits, so even a multi-line field then drops breaks and
        // tabs.
        if (m_options.numberOnly && !(c >= L'0' && c <= L'9'))
            continue;
        out.push_back(c);
    }
    return out;
}

TextEditor::Result TextEditor::ReplaceSelection(std::wstring insert, Run run)
{
    return ReplaceRange(SelStart(), SelEnd(), std::move(insert), run);
}

TextEditor::Result TextEditor::ReplaceRange(std::size_t from, std::size_t to, std::wstring insert, Run run)
{
    if (m_options.limit > 0) {
        // Room is the limit less what stays once the replaced span is removed. With limit 10, 8
        // characters and 2 selected, keep is 6 and at most 4 characters go in.
        const std::size_t keep = m_text.size() - (to - from);
        const std::size_t room = keep >= std::size_t(m_options.limit) ? 0 : std::size_t(m_options.limit) - keep;
        if (insert.size() > room)
            insert.resize(room);
    }
    // An insert trimmed to nothing over an empty range changes nothing and leaves the undo
    // snapshot as it was.
    if (insert.empty() && from == to)
        return Result::Ignored;
    // Consecutive edits of the same Typing or Deleting run share the snapshot taken before the
    // first one, so one Undo reverts the whole burst. Run::None always takes a new snapshot.
    if (run == Run::None || run != m_run || !m_undo.valid)
        m_undo = Snapshot{true, m_text, m_anchor, m_caret};
    m_text.replace(from, to - from, insert);
    // The caret collapses to just after the inserted text.
    m_anchor = m_caret = from + insert.size();
    m_run = run;
    return Result::Changed;
}

TextEditor::Result TextEditor::DeleteRange(std::size_t from, std::size_t to)
{
    return ReplaceRange(from, to, L"", Run::Deleting);
}

TextEditor::Result TextEditor::InsertText(const std::wstring& typed)
{
    if (m_options.readOnly)
        return Result::Ignored;
    m_composition.clear();
    // With pasted false, Filter drops line breaks in a one-line field instead of cutting the input
    // there.
    const std::wstring text = Filter(typed, false);
    if (text.empty())
        return Result::Ignored;
    return ReplaceSelection(text, Run::Typing);
}

TextEditor::Result TextEditor::Paste(EditClipboard& clipboard)
{
    if (m_options.readOnly)
        return Result::Ignored;
    // An empty or fully filtered clipboard is Ignored with no selection; with a selection, it
    // deletes the selection.
    return ReplaceSelection(Filter(clipboard.GetText(), true), Run::None);
}

bool TextEditor::Copy(EditClipboard& clipboard) const
{
    // Password fields refuse to copy, which also makes Cut do nothing in them.
    if (!HasSelection() || m_options.password)
        return false;
    clipboard.SetText(GetSelectedText());
    return true;
}

TextEditor::Result TextEditor::Cut(EditClipboard& clipboard)
{
    if (m_options.readOnly || !Copy(clipboard))
        return Result::Ignored;
    return ReplaceSelection(L"", Run::None);
}

bool TextEditor::Undo()
{
    if (!m_undo.valid || m_options.readOnly)
        return false;
    // The current state becomes the new snapshot, so a second Undo redoes what the first one
    // undid.
    Snapshot redo{true, m_text, m_anchor, m_caret};
    m_text = m_undo.text;
    m_anchor = std::min(m_undo.anchor, m_text.size());
    m_caret = std::min(m_undo.caret, m_text.size());
    m_undo = redo;
    m_run = Run::None;
    return true;
}

void TextEditor::SetComposition(const std::wstring& text, int cursor)
{
    // A read-only field keeps no composition, and the cursor is clamped to the composition's
    // length.
    m_composition = m_options.readOnly ? std::wstring() : text;
    m_compositionCursor = std::clamp(cursor, 0, int(m_composition.size()));
}

TextEditor::Result TextEditor::KeyDown(UINT key, bool shift, bool ctrl, EditClipboard& clipboard)
{
    // Kept to tell a real move from a no-op, such as Left at offset 0.
    const std::size_t before = m_caret, anchorBefore = m_anchor;
    auto moved = [&](std::size_t pos) {
        // Without Shift, Left and Right first collapse a selection to its edge.
        MoveCaret(pos, shift);
        return (m_caret != before || m_anchor != anchorBefore) ? Result::Moved : Result::Ignored;
    };
    switch (key) {
    case VK_LEFT:
        if (!shift && !ctrl && HasSelection())
            return moved(SelStart());
        return moved(ctrl ? WordLeft(m_caret) : (m_caret > 0 ? m_caret - 1 : 0));
    case VK_RIGHT:
        if (!shift && !ctrl && HasSelection())
            return moved(SelEnd());
        return moved(ctrl ? WordRight(m_caret) : std::min(m_caret + 1, m_text.size()));
    case VK_UP:
    case VK_DOWN:
        if (!m_options.multiLine)
            return Result::Ignored;
        return moved(VerticalMove(m_caret, key == VK_UP ? -1 : 1));
    case VK_HOME:
        // Home and End go to the edges of the line in a multi-line field, and to the ends of the
        // text with Ctrl or in a one-line field.
        return moved(ctrl || !m_options.multiLine ? 0 : LineStart(m_caret));
    case VK_END:
        return moved(ctrl || !m_options.multiLine ? m_text.size() : LineEnd(m_caret));
    case VK_BACK:
        if (m_options.readOnly)
            return Result::Ignored;
        if (HasSelection())
            return ReplaceSelection(L"", Run::None);
        // Backspace at offset 0 gives an empty range, which ReplaceRange reports as Ignored.
        return DeleteRange(ctrl ? WordLeft(m_caret) : (m_caret > 0 ? m_caret - 1 : 0), m_caret);
    case VK_DELETE:
        // Shift+Delete cuts and Shift+Insert pastes. Ctrl+Insert copies but reports Ignored
        // because the text is unchanged.
        if (shift && !ctrl)
            return Cut(clipboard);
        if (m_options.readOnly)
            return Result::Ignored;
        if (HasSelection())
            return ReplaceSelection(L"", Run::None);
        return DeleteRange(m_caret, ctrl ? WordRight(m_caret) : std::min(m_caret + 1, m_text.size()));
    case VK_INSERT:
        if (shift && !ctrl)
            return Paste(clipboard);
        if (ctrl && !shift)
            Copy(clipboard);
        return Result::Ignored;
    case VK_RETURN:
        // Ctrl+Enter inserts nothing and is reported as Ignored.
        if (!m_options.multiLine || m_options.readOnly || ctrl)
            return Result::Ignored;
        return ReplaceSelection(L"\n", Run::None);
    default:
        break;
    }
    // Letter keys act here only with Ctrl held.
    if (!ctrl)
        return Result::Ignored;
    switch (key) {
    case 'A':
        SelectAll();
        // Select All counts as Moved only when the selection was different before.
        return (m_caret != before || m_anchor != anchorBefore) ? Result::Moved : Result::Ignored;
    case 'C':
        Copy(clipboard);
        return Result::Ignored;
    case 'X':
        return Cut(clipboard);
    case 'V':
        return Paste(clipboard);
    case 'Z':
        return Undo() ? Result::Changed : Result::Ignored;
    default:
        return Result::Ignored;
    }
}

} // namespace Lumo
