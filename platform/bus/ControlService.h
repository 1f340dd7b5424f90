#pragma once
#include "platform/bus/BusValue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A service object of the program on the user's session bus: it owns a well-known name, serves
// one interface at one path and emits its signals. Everything on the bus runs on a thread of
// the service's own. A call is handed to the owner with its arguments as BusValues and a
// BusCall, which the owner answers once, from any thread, when the work is done; the bus thread
// goes on meanwhile. Only the session bus of this user: nothing listens on the network.
namespace platform {

class BusCall {
public:
    virtual ~BusCall() = default;
    // The out arguments, in order, as the method declares them.
    virtual void Return(BusList out) = 0;
    // A named error (e.g. "org.example.Error.NotFound") with its message.
    virtual void Fail(const std::string& errorName, const std::string& message) = 0;
};
using BusCallPtr = std::shared_ptr<BusCall>;

struct ControlServiceHandlers {
    // On the bus thread: a method call; answer through `call` (an unanswered call fails).
    std::function<void(const std::string& method, BusList args, BusCallPtr call)> call;
    // On the bus thread: a property's value; none for a property that has none.
    std::function<std::optional<BusValue>(const std::string& property)> property;
};

class ControlService {
public:
    // `introspection`: the XML of one node with the one interface served.
    ControlService(std::string busName, std::string objectPath, std::string introspection, ControlServiceHandlers handlers);
    ~ControlService();
    ControlService(const ControlService&) = delete;
    ControlService& operator=(const ControlService&) = delete;

    // Connects, serves the object and takes the name. False when there is no session bus, the
    // XML is bad or another process owns the name (nothing is served then).
    bool Start();
    void Stop();
    bool Running() const;

    // From any thread; nothing when not running.
    void EmitSignal(const std::string& name, BusList args);
    // org.freedesktop.DBus.Properties.PropertiesChanged for these properties (values asked anew).
    void EmitPropertiesChanged(const std::vector<std::string>& names);

    class Bus; // the bus side

private:
    std::unique_ptr<Bus> m_bus;
    std::atomic<bool> m_running{false};
};

} // namespace platform
