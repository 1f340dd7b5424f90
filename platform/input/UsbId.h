#pragma once
#include <cstdint>
#include <utility>

namespace platform {

// A USB device's vendor and product id: how the configured keyboards are named to the filter
// and to the driver rules.
struct UsbId {
    uint16_t vendor = 0;
    uint16_t product = 0;
    bool operator<(const UsbId& o) const { return std::pair(vendor, product) < std::pair(o.vendor, o.product); }
};

} // namespace platform
