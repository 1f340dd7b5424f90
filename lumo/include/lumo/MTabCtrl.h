#pragma once
#include "lumo/ControlRef.h"
#include "lumo/MControlFont.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class Image;

enum TAB_TYPE { TAB_HORIZONTAL = 0, TAB_VERTICAL = 1 };

// One item of a tab strip.
struct TabItemInfo {
    int visible = 1;
    std::unique_ptr<Image> image; // loaded by the strip itself, not shared
    int frameWidth = 0;
    int imageHeight = 0;
    int frameCount = 3;
    Rect rect;
    std::wstring title;
    UINT id = 0;
    Rect subIconRect;
    int state = 0;
    ControlRef page; // null once the page is removed: the strip shows no page it no longer has
    int ownWidth = 0;    // the width the item asked for at insertion
    std::wstring tooltip; // shown instead of the title when set
    // A vertical strip's item pinned to the strip's bottom: its top and bottom edge as distances
    // from that bottom (0, 0: stacked with the others).
    int pinTop = 0;
    int pinBottom = 0;
};

// Tab strip, horizontal or vertical; each item shows its page while selected. Choosing an
// item (also from the program) reports MN_CLICK with wParam the new index; a press on an
// item's sub-icon reports MN_ITEMDOWN with wParam the item.
class MTabCtrl : public MControlFont {
public:
    static constexpr int kDefaultItemWidth = 80;
    static constexpr int kImageTop = 10;
    static constexpr UINT kAnimationTimer = 100;
    static constexpr UINT kAnimationMs = 30;
    static constexpr int kAnimationSteps = 6;

    MTabCtrl(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);
    ~MTabCtrl() override;

    // frames -1: 3. Returns the new item's index.
    int InsertItem(UINT id, const wchar_t* title, const wchar_t* image, MControl* page, int frames = -1, int width = 0);
    void DeleteItem(int index);
    // Returns the previous selection (the unchanged one for a bad or current index).
    int SetSelectItem(int index);
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hover; }
    UINT GetItemID(int index) const;
    int GetItemCount() const { return int(m_items.size()); }
    const TabItemInfo* GetItemInfo(int index) const;
    void SetItemVisible(int index, int visible);
    // Vertical strips: the item leaves the stack and keeps its place at the strip's bottom, its
    // edges `top` and `bottom` pixels above that bottom, whatever other items show or hide.
    void PinItemToBottom(int index, int top, int bottom);
    void SetItemText(int index, const wchar_t* text);
    void SetTabTooltip(int index, const std::wstring& text);
    void SetItemWidth(int width, int minWidth, int refresh);
    void SetItemHeight(int height, int minHeight, int refresh);
    int GetItemWidth() const { return m_itemWidth; }
    int GetSubIconHeight() const { return m_subIconHeight; }
    void SetTabCtrlWidth(int width);
    void SetTabCtrlHeight(int height);
    void SetLeftRightPading(int left, int right);
    void SetTopBottomPading(int top, int bottom);
    void SetTabType(TAB_TYPE type);
    void EnableAnimateChangeTab(int enable) { m_animate = enable; }
    int SetSubIconImage(const wchar_t* path, int frames);
    void RefreshItems();
    // A page for an item, made beside the strip in the strip's owner; it takes part in the tick.
    MControl* CreatePanel(const wchar_t* className, UINT id, Rect rect);
    void SetTextColors(ARGB normal, ARGB selected, ARGB hover);

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    int OnControlTimer() override;

protected:
    int ItemAt(Point pt) const;
    void ShowPages();
    void ClearHover();
    void PaintRow(Canvas& cache, int row, const Rect& cell);

    std::vector<TabItemInfo> m_items;
    TAB_TYPE m_type = TAB_HORIZONTAL;
    int m_selected = -1;
    int m_previous = -1;
    int m_hover = -1;
    int m_itemWidth = 0;
    int m_requestedWidth = 0;
    int m_minWidth = 0;
    int m_itemHeight = 0;
    int m_subIconHeight = 0;
    int m_requestedHeight = 0;
    int m_minHeight = 0;
    int m_tabWidth = 0;
    int m_padLeft = 0, m_padRight = 0, m_padTop = 0, m_padBottom = 0;
    int m_animate = 0;
    int m_animationStep = 0;
    const ImgResInfo* m_subIcon = nullptr;
    ARGB m_normalColor = 0xE1C8C8C8;
    ARGB m_selectedColor = 0xFF191919;
    ARGB m_hoverColor = 0xFFCCCCCC;
};

} // namespace Lumo
