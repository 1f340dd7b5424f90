#pragma once
#include "lumo/MControlFont.h"

namespace Lumo {

// Static text: always created disabled, so presses fall through it. One line unless
// multi-line; an optional icon at the left; a marked part in its own colour; a shadow.
class MText : public MControlFont {
public:
    static constexpr ARGB kShadowColor = 0xFF505050;
    static constexpr ARGB kDefaultMarkColor = 0xFFED801B;
    static constexpr ARGB kDefaultBackColor = 0xFF008000;
    static constexpr int kIconGap = 5;

    MText(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1);

    void EnableMultiLine(int enable);
    void EnableShadow(int enable);
    void EnableVCenter(int enable);
    void EnableTextBack(int enable, ARGB color);
    // Marks the first occurrence of text at or after start in the mark colour.
    void SetMarkText(const wchar_t* text);
    void SetMarkText(const wchar_t* text, ARGB color);
    void SetMarkText(const wchar_t* text, int start);
    void SetMarkText(const wchar_t* text, ARGB color, int start);
    void SetTitleMarkText(const wchar_t* title, const wchar_t* mark, ARGB color);
    // Height the text needs at the control's width (wrapped when multi-line).
    int GetVirtualHeight();

    void DrawControl(Canvas& dc, Rect clip) override;

private:
    void Changed() { UpdateControl(1); }
    // Where the marked part lies in the title: [begin, end), or begin == npos.
    std::pair<std::size_t, std::size_t> MarkRange() const;
    void PaintText(Canvas& cache, Rect textRect);

    int m_multiLine = 0;
    int m_shadow = 0;
    int m_vCenter = 0;
    int m_textBack = 0;
    ARGB m_backColor = kDefaultBackColor;
    std::wstring m_mark;
    ARGB m_markColor = kDefaultMarkColor;
    int m_markStart = 0;
};

} // namespace Lumo
