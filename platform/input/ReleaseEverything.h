#pragma once
#include <cstddef>

// Input events that release every key and button code and end with SYN_REPORT, built before any
// signal can arrive. Written to a uinput device they let go of whatever it holds down (the input
// core drops releases of codes that are up); one write(2), so signal handlers may use them.
namespace platform {

const void* ReleaseEverythingEvents(size_t& bytes) noexcept;

} // namespace platform
