#pragma once
#include "lumo/MControlFont.h"

#include <mutex>
#include <string>
#include <vector>

namespace Lumo {

// One keyboard model of the device list.
struct DeviceListItem {
    std::wstring name;
    int vendorId = 0;
    int productId = 0;
    int deviceType = 0;
    int state = 0; // 0 not shown, 1 connected (highlighted), 2 listed but not connected (greyed)
    bool listed = false;
    Rect rect; // where the entry was last drawn, relative to the control
};

// The list of keyboard models on the home page: connected models first, highlighted, then
// the listed ones greyed; models in state 0 take no row. Its skin is a 2-frame strip
// (0 greyed row, 1 connected row). A press on a row makes it current and sends
// MN_LBUTTONDOWN with the entry's index.
class CDeviceCtrl : public MControlFont {
public:
    static constexpr int kRowHeight = 38;
    static constexpr int kRowPitch = 50;
    static constexpr int kRowBorder = 12;

    CDeviceCtrl(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    void AddDevice(const std::wstring& name, int vendorId, int productId, int deviceType, bool listed);
    // The first entry of that type takes the state; a non-zero state makes it current.
    void SetDeviceState(int deviceType, int state);
    void ResetAllState();
    // 0 without a current entry or while nothing is connected.
    int GetCurDeviceType();
    void ClearList();

    std::vector<DeviceListItem> GetItems();
    int GetConnectedCount() const { return m_connected; }
    int GetHoverIndex() const { return m_hover; }
    int GetCurIndex() const { return m_current; }

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

private:
    void Layout();
    int RowAt(Point pt) const; // index of the shown entry whose row holds the point, -1

    std::mutex m_lock; // guards m_items
    std::vector<DeviceListItem> m_items;
    int m_connected = 0;
    int m_hover = -1;
    int m_current = -1;
};

} // namespace Lumo
