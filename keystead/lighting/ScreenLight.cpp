/*
 * Runs a paced thread that, while active, captures the screen's colour grid and copies it into a
 * 32 × 8 cell array read by Cell. The cell mutex keeps a reader from seeing a pass half written.
 * SetActive wakes the thread so a change takes effect without waiting out a pause.
 */
#include "lighting/ScreenLight.h"

#include <algorithm>

namespace keystead::lighting {

ScreenLight::ScreenLight(platform::ScreenCapture* capture) : m_capture(capture) {}

ScreenLight::~ScreenLight()
{
    Stop();
}

void ScreenLight::Start(int columns, int rows)
{
    m_columns = std::clamp(columns, 0, kMaxGridColumns);
    m_rows = std::clamp(rows, 0, kMaxGridRows);
    m_thread.Start(
        [this] {
            if (m_active)
                CaptureOnce();
        },
        [this] { return m_active ? kCaptureMicros : 0; });
}

void ScreenLight::Stop()
{
    m_thread.Stop();
}

void ScreenLight::SetActive(bool active)
{
    m_active = active;
    m_thread.Wake();
}

bool ScreenLight::CaptureOnce()
{
    if (!m_capture || !m_capture->Capture(m_grid))
        return false;
    // The extent is read once, so a concurrent Start cannot change it partway through a pass.
    const int columns = m_columns;
    const int rows = m_rows;
    std::lock_guard lock(m_cellMutex);
    std::uint32_t last = 0; // black before the first readable cell
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // Cells beyond the 18 × 6 grid repeat the last readable colour of this pass.
            if (c < platform::kScreenGridColumns && r < platform::kScreenGridRows)
                last = m_grid[c * platform::kScreenGridRows + r];
            // E.g. with 20 columns, every cell of columns 18 and 19 takes grid cell (17, 5).
            m_cells[c * kMaxGridRows + r] = last;
        }
    ++m_passes;
    return true;
}

std::uint32_t ScreenLight::Cell(int column, int row) const
{
    // Bounds are the maximum grid, so cells beyond the current extent return an earlier pass's
    // colour or black.
    if (column < 0 || column >= kMaxGridColumns || row < 0 || row >= kMaxGridRows)
        return 0;
    std::lock_guard lock(m_cellMutex);
    return m_cells[column * kMaxGridRows + row];
}

} // namespace keystead::lighting
