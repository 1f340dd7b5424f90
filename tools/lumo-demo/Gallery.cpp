/*
 * Builds and runs the gallery dialog: sections registered in the shared GallerySections list are
 * sorted by their order and stacked down their column, and each gets a heading and a rectangle
 * that its build callback fills. Controls report notifications to OnMessage, which shows them on a
 * status line at the bottom. The close button or the optional close timer ends the dialog, the
 * timer saving the back buffer to the picture file first. RunGallery creates, centres and shows
 * the dialog and returns 0 only when ShowModal reports IDOK.
 */
#include "Gallery.h"

#include "lumo/CArea.h"
#include "lumo/MButton.h"
#include "lumo/MRender.h"
#include "lumo/MText.h"
#include "lumo/Manager.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace Demo {
using namespace Lumo;

namespace {
constexpr UINT kCloseId = 1;
constexpr UINT kStatusId = 2;
constexpr UINT kCloseTimer = 1;
} // namespace

// A function-local static is built on its first call, so code adding sections from other static
// initialisers finds the list ready whatever order those run in.
std::vector<GallerySection>& GallerySections()
{
    static std::vector<GallerySection> sections;
    return sections;
}

MControl* GalleryDialog::Make(const wchar_t* className, Rect rect, const wchar_t* title, int visible, int enabled)
{
    // Ids come from NextId, so section code never picks its own.
    return CreateControl(className, NextId(), rect, title, visible, enabled);
}

void GalleryDialog::Label(Rect rect, const wchar_t* text, int size, ARGB color)
{
    if (auto* label = static_cast<MText*>(Make(L"MText", rect, text))) {
        label->SetFontWidth(size);
        label->SetTextColor(color);
    }
}

void GalleryDialog::StateHeader(int x, int y, int step, int count)
{
    const wchar_t* names[] = {L"normal", L"hover", L"pressed", L"disabled"};
    // At most the four names there are; e.g. with step 80, hover sits over x+80 to x+160.
    for (int i = 0; i < count && i < 4; ++i)
        Label(Rect(x + i * step, y, x + (i + 1) * step, y + 16), names[i], 11, 0xFF8A96A6);
}

void GalleryDialog::InitUI(Rect c)
{
    m_pm.SetBackColor(0x130D09, 0x473F2A);
    if (auto* caption = static_cast<MText*>(CreateControl(L"MText", 3, Rect(kMargin, 8, c.right - 60, 40),
                                                          L"Lumo standard controls"))) {
        caption->SetFont(nullptr, 18, FontStyleBold);
        caption->SetTextColor(0xFFE6EDF5);
    }
    if (auto* close = static_cast<CImageButton*>(
            CreateControl(L"CImageButton", kCloseId, Rect(c.right - 40, 8, c.right - 10, 38), L"")))
        close->SetImage(L"main_sysbtn_close.png", 4);
    if (auto* line = static_cast<CArea*>(CreateControl(L"CArea", 4, Rect(0, 46, c.right, 47))))
        line->SetTransparent(0, 0, 0x473F2A);

    // Sorting a copy leaves the registered order alone; stable_sort keeps sections of equal order
    // in the order they were added.
    auto sections = GallerySections();
    std::stable_sort(sections.begin(), sections.end(),
                     [](const GallerySection& a, const GallerySection& b) { return a.order < b.order; });
    // Next free y of each column, all starting at kTop.
    int y[kColumns] = {kTop, kTop, kTop};
    for (const GallerySection& s : sections) {
        // A column out of range goes to the first or last one.
        const int col = std::clamp(s.column, 0, kColumns - 1);
        const int x = kMargin + col * (kColumnWidth + 20);
        if (auto* heading = static_cast<MText*>(Make(L"MText", Rect(x, y[col], x + kColumnWidth, y[col] + 22),
                                                       s.title.c_str()))) {
            heading->SetFont(nullptr, 14, FontStyleBold);
            heading->SetTextColor(0xFF29B6D9);
        }
        // The heading takes 22 pixels and a gap of 4 follows; e.g. at y 100 with height 200 the
        // area spans 126 to 326, and the column's next section starts kSectionGap below 326.
        const Rect area(x, y[col] + 26, x + kColumnWidth, y[col] + 26 + s.height);
        s.build(*this, area);
        y[col] = area.bottom + kSectionGap;
    }
    m_status = CreateControl(L"MText", kStatusId, Rect(kMargin, c.bottom - 30, c.right - kMargin, c.bottom - 8),
                             L"Notifications of the controls show here.");
    if (auto* status = static_cast<MText*>(m_status))
        status->SetTextColor(0xFF9AA7B6);
}

int GalleryDialog::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetMTimer(10);
    if (closeAfterMs > 0)
        SetTimer(kCloseTimer, UINT(closeAfterMs));
    return 1;
}

int GalleryDialog::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    if (id == kCloseId && code == MN_CLICK) {
        DoOK();
        return 0;
    }
    // Built once, on the first call; codes not listed here leave the status line as it is.
    static const std::map<UINT, const wchar_t*> kNames = {
        {MN_LBUTTONDOWN, L"MN_LBUTTONDOWN"}, {MN_CLICK, L"MN_CLICK"},         {MN_DBLCLK, L"MN_DBLCLK"},
        {MN_RCLICK, L"MN_RCLICK"},           {MN_CHECK, L"MN_CHECK"},         {MN_POSCHANGED, L"MN_POSCHANGED"},
        {MN_ITEMDOWN, L"MN_ITEMDOWN"},       {MN_COLORCHANGED, L"MN_COLORCHANGED"},
        {MN_VALUECHANGED, L"MN_VALUECHANGED"}, {MN_TEXTCHANGED, L"MN_TEXTCHANGED"}, {MN_EDITEND, L"MN_EDITEND"},
        {MN_EDITBEGIN, L"MN_EDITBEGIN"},     {MN_BUTTONUP, L"MN_BUTTONUP"}};
    const auto name = kNames.find(code);
    // Notifications from the status line itself are ignored; others show as, e.g., control 7:
    // MN_CLICK (0, 0).
    if (m_status && name != kNames.end() && id != kStatusId)
        static_cast<MText*>(m_status)->SetTitle((L"control " + std::to_wstring(id) + L": " + name->second + L" (" +
                                                 std::to_wstring(wParam) + L", " + std::to_wstring(lParam) + L")")
                                                    .c_str());
    return 0;
}

void GalleryDialog::OnTimer(UINT id)
{
    if (id != kCloseTimer)
        return;
    if (const Canvas* picture = m_pm.GetBackBuffer(); picture && !shotPath.empty())
        MRender::SaveBitmapToFile(*picture, shotPath);
    DoOK();
}

int RunGallery(int closeAfterMs, const char* shotPath, Point hover)
{
    GalleryDialog dialog;
    dialog.closeAfterMs = closeAfterMs;
    // Widened one byte per character.
    if (shotPath)
        dialog.shotPath = std::wstring(shotPath, shotPath + std::strlen(shotPath));
    if (!dialog.Create(HWND{}, L"Lumo controls", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                       Rect(0, 0, GalleryDialog::kWidth, GalleryDialog::kHeight)))
        return 1;
    dialog.CenterWindow();
    // A negative x means no --hover was given; the posted move is handled once ShowModal's loop
    // runs.
    if (hover.x >= 0)
        dialog.PostMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(hover.x, hover.y));
    return dialog.ShowModal(SW_SHOWNORMAL) == IDOK ? 0 : 1;
}

} // namespace Demo
