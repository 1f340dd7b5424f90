#pragma once
#include "platform/bus/BusValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// A client of one service object on the user's session bus, for command-line tools: calls typed
// by the interface's introspection, its properties, and its signals as they come. Blocking;
// one thread.
namespace platform {

struct BusError {
    std::string name;    // e.g. "org.freedesktop.DBus.Error.ServiceUnknown"
    std::string message;
    // The service is not on the bus (not running), or there is no session bus at all.
    bool ServiceMissing() const;
};

template <class T>
using BusResult = std::variant<T, BusError>;

class BusClient {
public:
    BusClient(std::string busName, std::string objectPath, std::string introspection);
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    // The out arguments, or the error (a service that is not running does not get started).
    BusResult<BusList> Call(const std::string& method, const BusList& args, int timeoutMs = 25000);
    // Every property of the interface.
    BusResult<BusDict> Properties();
    // Calls `onSignal` for each signal of the interface until SIGINT or SIGTERM comes or the
    // bus goes; `onOwner` (may be empty) when the service appears (true) or goes (false).
    // Returns the error when it cannot listen.
    std::optional<BusError> Watch(const std::function<void(const std::string& signal, const BusList& args)>& onSignal,
                                  const std::function<void(bool present)>& onOwner);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
