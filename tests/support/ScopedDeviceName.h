#pragma once
// The device name (which names the settings file, the data folder and the instance lock) set
// for the duration of a test and restored afterwards.
#include "lumo/Manager.h"

#include <string>

namespace testenv {

class ScopedDeviceName {
public:
    explicit ScopedDeviceName(const std::wstring& name) : m_old(Lumo::Manager::GetDeviceName())
    {
        Lumo::Manager::SetDeviceName(name);
    }
    ~ScopedDeviceName() { Lumo::Manager::SetDeviceName(m_old); }
    ScopedDeviceName(const ScopedDeviceName&) = delete;
    ScopedDeviceName& operator=(const ScopedDeviceName&) = delete;

    void Set(const std::wstring& name) { Lumo::Manager::SetDeviceName(name); }

private:
    std::wstring m_old;
};

} // namespace testenv
