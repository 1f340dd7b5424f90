#pragma once
#include "control/Commands.h"
#include "platform/bus/ControlService.h"

#include <memory>

// The program's entry points on the user's session bus: org.keystead.Keystead1 at
// /org/keystead/Keystead1 (dist/dbus/org.keystead.Keystead1.xml). Calls are taken apart and
// handed to the Commands; their outcomes become replies or named errors; Events become signals
// and property changes.
namespace keystead::control {

inline constexpr const char* kBusName = "org.keystead.Keystead1";
inline constexpr const char* kObjectPath = "/org/keystead/Keystead1";
inline constexpr const char* kErrorPrefix = "org.keystead.Keystead1.Error.";

// The interface's introspection, as installed under /usr/share/dbus-1/interfaces/.
const char* InterfaceXml();
// "org.keystead.Keystead1.Error.NotFound" and the like.
std::string ErrorName(Failure failure);

class BusApi : public Events {
public:
    explicit BusApi(Commands& commands);
    ~BusApi() override;

    // False when there is no session bus or another program owns the name.
    bool Start();
    void Stop();

    // Events
    void ProfileChanged(int id, const std::wstring& name) override;
    void ConnectionChanged(bool connected, int mode) override;
    void LightingChanged(const std::string& modeKey) override;
    void AssignmentsChanged(int profile) override;

private:
    void Call(const std::string& method, platform::BusList args, platform::BusCallPtr call);
    std::optional<platform::BusValue> Property(const std::string& name) const;

    Commands& m_commands;
    std::unique_ptr<platform::ControlService> m_service;
};

} // namespace keystead::control
