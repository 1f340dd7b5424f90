#pragma once
#include "devicedesc/ProductConfig.h"
#include "lumo/CDeviceCtrl.h"

// The home page's device list control as the product configuration fills it.
namespace keystead::devicedesc {

class DeviceListAdapter : public DeviceListTarget {
public:
    explicit DeviceListAdapter(Lumo::CDeviceCtrl& list) : m_list(list) {}
    void AddDevice(const std::wstring& name, int vendorId, int productId, int deviceType, bool listed) override
    {
        m_list.AddDevice(name, vendorId, productId, deviceType, listed);
    }

private:
    Lumo::CDeviceCtrl& m_list;
};

} // namespace keystead::devicedesc
