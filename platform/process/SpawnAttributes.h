#pragma once
#include <csignal>
#include <spawn.h>

namespace platform {

// Attributes that start a child with the signals a fresh program expects: nothing blocked (the
// program blocks its termination signals to read them from a descriptor) and every signal at
// its default action, whatever this process blocks, ignores or handles.
class SpawnAttributes {
public:
    SpawnAttributes() { m_ok = posix_spawnattr_init(&m_attr) == 0; }
    ~SpawnAttributes()
    {
        if (m_ok)
            posix_spawnattr_destroy(&m_attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // newSession: the child leads a session of its own, so it outlives us and our terminal.
    bool Prepare(bool newSession)
    {
        if (!m_ok)
            return false;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        const short flags = static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (newSession ? POSIX_SPAWN_SETSID : 0));
        return posix_spawnattr_setflags(&m_attr, flags) == 0 && posix_spawnattr_setsigmask(&m_attr, &none) == 0 &&
               posix_spawnattr_setsigdefault(&m_attr, &all) == 0;
    }
    const posix_spawnattr_t* Get() const { return &m_attr; }

private:
    posix_spawnattr_t m_attr{};
    bool m_ok = false;
};

} // namespace platform
