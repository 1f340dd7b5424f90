/*
 * Maps a device layout's key grid to colour sources for the lighting effects. SetLayout must run
 * first. It records each grid cell holding a key, in row-major order, with its sample point for
 * the music frame, and separately every key of the picture. Music, Screen and AllKeys then each
 * build colour entries from that state without changing it.
 */
#include "lighting/KeySampler.h"

#include "devicedesc/DeviceConfig.h"
#include "lighting/ScreenLight.h"

#include <algorithm>

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;
using keystead::devicedesc::kKeyGridCols;
using keystead::devicedesc::kKeyGridRows;
using keystead::devicedesc::kNoGridKey;

namespace keystead::lighting {

void KeySampler::SetLayout(const DeviceLayout& layout)
{
    // Clamping keeps both loops inside the fixed grid array: a layout claiming more rows than
    // kKeyGridRows reads only kKeyGridRows rows, and a negative count yields no keys.
    m_rows = std::clamp(layout.rowCount, 0, kKeyGridRows);
    m_columns = std::clamp(layout.colCount, 0, kKeyGridCols);
    m_keys.clear();
    m_points.clear();
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            const std::uint8_t code = layout.grid[std::size_t(r)][std::size_t(c)];
            if (code == kNoGridKey)
                continue;
            // m_keys and m_points grow together, so index i of one always matches index i of the
            // other; Music relies on this.
            m_keys.push_back({code, r, c});
            m_points.push_back(MusicSamplePoint(r, c, m_rows, m_columns));
        }
    m_pictureKeys.clear();
    for (const LayoutKey& k : layout.keys)
        m_pictureKeys.push_back(k.code);
}

std::vector<device::KeyColour> KeySampler::Music(const Visualizer& visualizer) const
{
    std::vector<std::uint32_t> colours(m_points.size());
    // colours is sized to the points so Sample has one slot per point, and slot i lines up with
    // m_keys[i].
    visualizer.Sample(m_points, colours);
    std::vector<device::KeyColour> keys(m_keys.size());
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        keys[i] = {m_keys[i].code, colours[i]};
    return keys;
}

std::vector<device::KeyColour> KeySampler::Screen(const ScreenLight& screen) const
{
    std::vector<device::KeyColour> keys(m_keys.size());
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        keys[i] = {m_keys[i].code, screen.Cell(m_keys[i].column, m_keys[i].row)};
    return keys;
}

std::vector<device::KeyColour> KeySampler::AllKeys(std::uint32_t colour) const
{
    std::vector<device::KeyColour> keys;
    keys.reserve(m_pictureKeys.size());
    // Uses the picture's keys rather than the grid's, so keys that have no grid cell are included
    // too.
    for (const int code : m_pictureKeys)
        keys.push_back({code, colour});
    return keys;
}

} // namespace keystead::lighting
