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
    rows_ = std::clamp(layout.rowCount, 0, kKeyGridRows);
    columns_ = std::clamp(layout.colCount, 0, kKeyGridCols);
    keys_.clear();
    points_.clear();
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const std::uint8_t code = layout.grid[std::size_t(r)][std::size_t(c)];
            if (code == kNoGridKey)
                continue;
            keys_.push_back({code, r, c});
            points_.push_back(MusicSamplePoint(r, c, rows_, columns_));
        }
    pictureKeys_.clear();
    for (const LayoutKey& k : layout.keys)
        pictureKeys_.push_back(k.code);
}

std::vector<device::KeyColour> KeySampler::Music(const Visualizer& visualizer) const
{
    std::vector<std::uint32_t> colours(points_.size());
    visualizer.Sample(points_, colours);
    std::vector<device::KeyColour> keys(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i)
        keys[i] = {keys_[i].code, colours[i]};
    return keys;
}

std::vector<device::KeyColour> KeySampler::Screen(const ScreenLight& screen) const
{
    std::vector<device::KeyColour> keys(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i)
        keys[i] = {keys_[i].code, screen.Cell(keys_[i].column, keys_[i].row)};
    return keys;
}

std::vector<device::KeyColour> KeySampler::AllKeys(std::uint32_t colour) const
{
    std::vector<device::KeyColour> keys;
    keys.reserve(pictureKeys_.size());
    for (const int code : pictureKeys_)
        keys.push_back({code, colour});
    return keys;
}

} // namespace keystead::lighting
