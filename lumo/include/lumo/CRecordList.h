#pragma once
#include "lumo/RowList.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumo {

// One recorded macro event of a CRecordList.
struct RecordItem {
    std::wstring text; // the key's name
    int action = 0;    // 2 a key press, 3 a release (shown as SetActionTexts says); others show nothing
    int value = 0;     // kept for the owner (the key code)
    int delay = 0;     // milliseconds; edited in place
    Rect rect;         // where the row was last drawn (cache coordinates)
};

// The macro event list: key, action and delay columns; a press in the delay column opens a
// digits-only editor for the delay. MN_LBUTTONDOWN with the selection, MN_RCLICK on a row,
// MN_TEXTCHANGED while editing and MN_EDITEND (0, row) when an edit changed a delay.
class CRecordList : public CRowListOf<RecordItem> {
public:
    static constexpr int kDelayLeft = 300;
    static constexpr int kDelayRight = 420;
    static constexpr int kDelayDigits = 5;
    static constexpr int kEmptyDelay = 10; // an edit left empty stands for this

    CRecordList(MObject* parent, UINT id, Rect rect, int visible = 1);
    ~CRecordList() override;

    int AddString(const std::wstring& text, int action, int value, int delay);
    // The last row's delay; false when the list is empty.
    bool UpdateDelayTime(int delay);
    void ShowEdit();
    std::vector<RecordItem*> GetRecordItems();
    void EnableEdit(int enable) { m_editEnabled = enable; }
    // What the action column shows for a press and a release ("Key Down" and "Key Up" until
    // set): the owner gives them in the user's language.
    void SetActionTexts(const std::wstring& down, const std::wstring& up);
    std::wstring ActionText(int action) const;

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;

protected:
    void EditEnded(int row, bool accepted, const std::wstring& text) override;
    void OnScrolled() override { EndEdit(true); }

private:
    void OpenDelayEditor();

    ARGB m_hoverColor;
    ARGB m_selectColor;
    ARGB m_selectedText = 0xFFFFFFFF;
    int m_editEnabled = 1;
    std::wstring m_downText = L"Key Down";
    std::wstring m_upText = L"Key Up";
};

} // namespace Lumo
