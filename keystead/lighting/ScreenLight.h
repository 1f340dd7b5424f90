#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/screen/ScreenCapture.h"
#include "platform/time/PacedThread.h"

// Screen-colour lighting: a thread of its own captures the screen while the effect is shown,
// one capture per worker cycle (60 a second) rather than back to back, and keeps the colour of
// every key-grid cell for the worker to sample. Otherwise the thread sleeps until shown.
namespace keystead::lighting {

inline constexpr int kMaxGridColumns = 32;
inline constexpr int kMaxGridRows = 8;

class ScreenLight {
public:
    static constexpr std::int64_t kCaptureMicros = 16667;

    // `capture` may be null (no display): nothing is captured and the cells stay black.
    explicit ScreenLight(platform::ScreenCapture* capture);
    ~ScreenLight();
    ScreenLight(const ScreenLight&) = delete;
    ScreenLight& operator=(const ScreenLight&) = delete;

    // Starts the thread for a key grid of columns × rows (clamped to 32 × 8); a running thread
    // only takes the new extent.
    void Start(int columns, int rows);
    void Stop();
    // The screen-colour effect is shown.
    void SetActive(bool active);
    bool Active() const { return m_active; }

    // One capture pass into the cells (the thread's step; tests call it directly).
    bool CaptureOnce();
    // The colour (COLORREF) of cell (column, row) of the last pass; black outside the grid.
    std::uint32_t Cell(int column, int row) const;
    std::uint64_t Passes() const { return m_passes; }

private:
    platform::ScreenCapture* m_capture;
    std::atomic<int> m_columns{0};
    std::atomic<int> m_rows{0};
    std::atomic<bool> m_active{false};
    mutable std::mutex m_cellMutex;
    std::array<std::uint32_t, kMaxGridColumns * kMaxGridRows> m_cells{}; // column × 8 + row
    std::atomic<std::uint64_t> m_passes{0};
    platform::ScreenGrid m_grid{};
    platform::PacedThread m_thread;
};

} // namespace keystead::lighting
