#pragma once
#include "lumo/Image.h"
#include "lumo/MPanel.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumo {

// One entry of the key function picker.
struct KeyFuncItem {
    std::wstring text; // label, or the tooltip of an icon entry
    int code = 0;      // the function code the entry stands for
    int valueB = 0;
    int valueC = 0;
    std::unique_ptr<Image> icon; // 20 x 20 icon of the function row
    Rect rect;                   // in control coordinates
};

// The picker of key functions: a row of 18 function icons (media, volume, browser, mail,
// calculator, computer) above a virtual keyboard of 104 standard keys, each entry carrying
// its function code. A press sends MN_LBUTTONDOWN with the entry's index; the owner then
// reads the entry with GetCurItemData. Key caps come from the control's 4-frame strip.
class KeyFuncControl : public MPanel {
public:
    static constexpr int kIconSize = 20;
    static constexpr int kStretchLimit = 60; // wider entries get their cap as a nine-grid
    static constexpr int kCapBorder = 8;

    KeyFuncControl(MObject* parent, UINT id, Rect rect, int visible = 1);
    ~KeyFuncControl() override;

    // Replaces every entry by the fixed table.
    void InitItemInfo();
    void ClearItems();
    void SetItemDesc(int code, const std::wstring& text);
    // Forgets the pressed entry; a non-zero code marks the first entry with all three values.
    void SetItemCheckByItemData(int code, int valueB, int valueC);
    // False until an entry is pressed after the last SetItemCheckByItemData.
    bool GetCurItemData(int& unused, int& code, int& valueB, int& valueC, std::wstring& text);

    int GetItemCount();
    // Copy of an entry's text, code and rectangle (no icon); false out of range.
    bool GetItem(int index, std::wstring& text, int& code, Rect& rect);
    int GetHoverIndex() const { return m_hovered; }
    int GetCheckIndex() const { return m_checked; }
    int GetClickIndex() const { return m_clicked; }
    // The cap frame an entry shows now (0 normal, 1 hover, 2 chosen).
    int FrameOf(int index) const;

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlScroll(int delta, UINT flags, Point pt) override;

private:
    void Add(int code, Rect rect, const wchar_t* label, const wchar_t* icon);
    int EntryAt(Point pt) const;
    Rect WindowRect(const KeyFuncItem& item) const;

    mutable std::mutex m_lock; // the entries
    std::vector<std::unique_ptr<KeyFuncItem>> m_items;
    int m_hovered = -1;
    int m_clicked = -1;
    int m_checked = -1;
    int m_tooltip = -1;
};

} // namespace Lumo
