#pragma once
#include "lumo/Types.h"

#include <cstddef>
#include <string>

namespace Lumo {

// Where an editor's Cut, Copy and Paste go. The edit controls use the desktop's clipboard;
// tests hand in their own.
class EditClipboard {
public:
    virtual ~EditClipboard() = default;
    virtual std::wstring GetText() = 0;
    virtual void SetText(const std::wstring& text) = 0;
};

// The desktop's clipboard (through the platform backend).
EditClipboard& SystemClipboard();

struct EditOptions {
    bool multiLine = false;
    bool numberOnly = false; // only the digits 0-9 get in, typed or pasted
    bool password = false;   // shown masked; nothing can be copied out
    wchar_t passwordChar = L'*';
    bool readOnly = false;
    int limit = 120; // characters (code points); 0 or less: no limit
};

// The text, caret and selection of an edit field, and what keys and typed text do to
// them. Positions are character indexes 0..length; the selection runs between the
// anchor and the caret. Lines are separated by '\n'.
class TextEditor {
public:
    enum class Result { Ignored, Moved, Changed };

    EditOptions& Options() { return m_options; }
    const EditOptions& Options() const { return m_options; }

    // Replaces the text (cut to the limit), puts the caret at its end and forgets the undo.
    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }
    // The text as it is shown: masked in password mode.
    std::wstring GetDisplayText() const;

    std::size_t GetCaret() const { return m_caret; }
    std::size_t GetAnchor() const { return m_anchor; }
    std::size_t SelStart() const { return std::min(m_anchor, m_caret); }
    std::size_t SelEnd() const { return std::max(m_anchor, m_caret); }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::wstring GetSelectedText() const { return m_text.substr(SelStart(), SelEnd() - SelStart()); }
    // Both clamped to the text.
    void SetSelection(std::size_t anchor, std::size_t caret);
    void SelectAll() { SetSelection(0, m_text.size()); }
    // Selects the word (or the run of other characters) at pos.
    void SelectWordAt(std::size_t pos);
    // Moves the caret; with extend the anchor stays where it is.
    void MoveCaret(std::size_t pos, bool extend);

    // A key went down (virtual-key code). Editing keys, caret moves, selection, clipboard
    // and undo; characters arrive through InsertText instead.
    Result KeyDown(UINT key, bool shift, bool ctrl, EditClipboard& clipboard);
    // Typed or committed text (the desktop's text input): replaces the selection. Control
    // characters are dropped; what does not fit the limit or the number-only rule is left out.
    Result InsertText(const std::wstring& typed);
    Result Paste(EditClipboard& clipboard);
    Result Cut(EditClipboard& clipboard);
    bool Copy(EditClipboard& clipboard) const;
    // Undoes the last change; a second undo redoes it. False when there is nothing to undo.
    bool Undo();
    bool CanUndo() const { return m_undo.valid; }

    // Text being composed by an input method: shown at the caret, not yet part of the text.
    void SetComposition(const std::wstring& text, int cursor);
    const std::wstring& GetComposition() const { return m_composition; }
    int GetCompositionCursor() const { return m_compositionCursor; }

    // Line helpers for drawing and vertical moves.
    std::size_t LineStart(std::size_t pos) const;
    std::size_t LineEnd(std::size_t pos) const;
    std::size_t LineOf(std::size_t pos) const;
    std::size_t LineCount() const;
    std::size_t LineStartOfLine(std::size_t line) const;

private:
    struct Snapshot {
        bool valid = false;
        std::wstring text;
        std::size_t anchor = 0;
        std::size_t caret = 0;
    };
    enum class Run { None, Typing, Deleting };

    Result ReplaceSelection(std::wstring insert, Run run);
    Result ReplaceRange(std::size_t from, std::size_t to, std::wstring insert, Run run);
    std::wstring Filter(const std::wstring& in, bool pasted) const;
    std::size_t WordLeft(std::size_t pos) const;
    std::size_t WordRight(std::size_t pos) const;
    std::size_t VerticalMove(std::size_t pos, int lines) const;
    Result DeleteRange(std::size_t from, std::size_t to);

    EditOptions m_options;
    std::wstring m_text;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    std::wstring m_composition;
    int m_compositionCursor = 0;
    Snapshot m_undo;
    Run m_run = Run::None; // consecutive typing is undone as one change
};

} // namespace Lumo
