#pragma once
#include <cstdint>
#include <vector>

#include "device/KeyTables.h"
#include "lighting/Visualizer.h"

namespace keystead::devicedesc {
struct DeviceLayout;
}

// Where each key of the layout's key grid takes its colour from: its point of the music frame
// and its cell of the screen grid.
namespace keystead::lighting {

class ScreenLight;

class KeySampler {
public:
    // The grid's keys (cells without a key are left out) and every key of the picture.
    void SetLayout(const devicedesc::DeviceLayout& layout);
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    bool Empty() const { return m_keys.empty(); }

    // Each grid key with the published frame's pixel at its point.
    std::vector<device::KeyColour> Music(const Visualizer& visualizer) const;
    // Each grid key with the colour of its screen cell.
    std::vector<device::KeyColour> Screen(const ScreenLight& screen) const;
    // Every key of the picture in one colour.
    std::vector<device::KeyColour> AllKeys(std::uint32_t colour) const;

private:
    struct GridKey {
        int code = 0;
        int row = 0;
        int column = 0;
    };
    int m_rows = 0;
    int m_columns = 0;
    std::vector<GridKey> m_keys;
    std::vector<ImagePoint> m_points; // one per grid key
    std::vector<int> m_pictureKeys;
};

} // namespace keystead::lighting
