#pragma once
#include "lumo/MControlFont.h"
#include "lumo/TextEditor.h"
#include "lumo/Theme.h"

#include <string>

namespace Lumo {

// Edit field. Its face is a 4-frame strip (normal, hover, pressed, disabled); a click
// opens the editor over the text rectangle: a windowless editor of the library's own with
// caret, selection, clipboard and undo, fed by the desktop's text input (input methods
// included). Notifications: MN_LBUTTONDOWN, MN_CLICK, MN_ITEMDOWN and MN_BUTTONUP (the
// right-hand button), MN_TEXTCHANGED, MN_EDITBEGIN, MN_EDITEND.
class MEdit : public MControlFont {
public:
    MEdit(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~MEdit() override;

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    // In the open editor a double click selects a word.
    int OnControlLButtonDblClk(UINT flags, Point pt) override;
    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnControlTimer() override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    void SetControlRect(Rect rect) override;
    void SetControlTitle(const wchar_t* title) override;

    // The live text while the editor is open, else the stored text.
    std::wstring GetEditText() const;
    void SetEditText(const wchar_t* text);
    void SetLimitText(int limit);
    void SetReadOnly(int readOnly);
    void SetNumberOnly(int numberOnly);
    void EnablePassWord(int password);
    void SetPassWordChar(wchar_t c);
    void EnableMultLine(int multiLine);
    // 0: typed characters are swallowed (the field reacts to keys only).
    void EnableCharMessage(int enable) { m_charMessage = enable; }
    // COLORREF behind the text while editing; 0xFFFFFFFF (-1): none.
    void SetEditBKColor(COLORREF color);
    void SetEditFont(const wchar_t* name, int size, int style);
    // The right-hand button: a strip of `frames` frames at the right edge.
    int SetIconImage(const wchar_t* path, int frames = 4);
    void SetTextRect(Rect rect);
    // Shown dimmed while the field is empty and not being edited.
    void SetTipInfo(const wchar_t* text);
    int IsEditFocused() const { return m_editing ? 1 : 0; }
    // Selects from anchor to caret while the editor is open (character indexes).
    void SetSel(std::size_t anchor, std::size_t caret);

    // Opens and closes the editor as a click and the loss of the focus do. False when the
    // handler of the notification removed the control: the caller touches nothing of it then.
    bool ShowEditor();
    bool HideEditor();

    // For tests and the drawing: the editor behind the field.
    const TextEditor& GetEditor() const { return m_editor; }
    void SetClipboard(EditClipboard* clipboard) { m_clipboard = clipboard; }
    int GetState() const { return m_state; }
    int GetButtonState() const { return m_buttonState; }
    Rect GetButtonRect() const { return m_buttonRect; }
    // Where the editor lies in the control's coordinates.
    Rect GetEditorRect() const;
    // The character index under a point of the editor.
    std::size_t IndexFromPoint(Point pt) const;

protected:
    bool ApplyResult(TextEditor::Result result); // false as ShowEditor
    void SetState(int state);
    void PlaceCaret();
    void DrawText(Canvas& dc);
    int LineHeight() const;
    int XOfIndex(const std::wstring& line, std::size_t index) const;
    bool OnButton(Point pt) const { return !m_buttonRect.IsRectEmpty() && m_buttonRect.PtInRect(pt); }
    // False when the handler removed the control.
    bool Notify(UINT code)
    {
        const LifeWatch alive = Watch();
        SendMessageW(code, 0, 0);
        return alive.Alive();
    }

    TextEditor m_editor;
    EditClipboard* m_clipboard = nullptr;
    int m_state = 0;
    int m_editing = 0;
    int m_charMessage = 1;
    COLORREF m_editBkColor = CurrentTheme().editorBack;
    Rect m_textRect;
    std::wstring m_tip;
    // right-hand button
    const ImgResInfo* m_icon = nullptr;
    Rect m_buttonRect;
    int m_buttonState = 0;
    bool m_buttonPressed = false;
    // mouse selection and scrolling inside the editor
    bool m_selecting = false;
    int m_scrollX = 0;
    std::size_t m_firstLine = 0;
};

// Rich edit field: the same editor, multi-line from the start.
class MRichEdit : public MEdit {
public:
    MRichEdit(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1, int enabled = 1);
};

class MEditEx : public MRichEdit {
public:
    using MRichEdit::MRichEdit;
};

} // namespace Lumo
