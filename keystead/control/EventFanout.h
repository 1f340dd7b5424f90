#pragma once
#include <vector>

#include "control/Commands.h"

// Tells every remote front end (the bus service, the lighting SDK server) what changed.
namespace keystead::control {

class EventFanout : public Events {
public:
    // Set up before any event is told; the listeners outlive the fanout's use.
    void Add(Events* listener) { m_listeners.push_back(listener); }

    void ProfileChanged(int id, const std::wstring& name) override
    {
        for (Events* e : m_listeners)
            e->ProfileChanged(id, name);
    }
    void ConnectionChanged(bool connected, int mode) override
    {
        for (Events* e : m_listeners)
            e->ConnectionChanged(connected, mode);
    }
    void LightingChanged(const std::string& modeKey) override
    {
        for (Events* e : m_listeners)
            e->LightingChanged(modeKey);
    }
    void AssignmentsChanged(int profile) override
    {
        for (Events* e : m_listeners)
            e->AssignmentsChanged(profile);
    }

private:
    std::vector<Events*> m_listeners;
};

} // namespace keystead::control
