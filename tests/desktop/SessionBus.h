/*
 * Starts a dbus-daemon of its own, points the session-bus variable at it and stops it when
 * destroyed. A ThreadService creates its GMainContext and loop, then on its own thread connects,
 * registers one object, requests a bus name and runs the loop, passing each incoming method call
 * to a supplied handler. Its constructor returns only after that setup, and its destructor quits
 * the loop and joins. Waiter is the shared point between handler threads and the test: changes go
 * through Notify, checks through WaitFor, both under one mutex.
 */
#pragma once
// A private D-Bus session bus for one test, and services on it that run on threads of their
// own (so a synchronous call from the code under test can be answered while the test waits).
#include "support/TestEnvironment.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace testbus {

class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        // --fork lets the command return while the daemon keeps running. The address line comes
        // first and the pid line second, both on stdout because each option names fd 1.
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512];
        // If popen fails or prints nothing, the address stays empty and the pid -1, so Ok() is
        // false. The variable is still set below, to the empty address.
        if (out && std::fgets(line, sizeof line, out)) {
            m_address = line;
            // Strips the trailing newline so the address can be passed to GDBus as it is.
            while (!m_address.empty() && m_address.back() == '\n')
                m_address.pop_back();
            if (std::fgets(line, sizeof line, out))
                m_pid = std::atoi(line);
        }
        if (out)
            ::pclose(out);
        // Sets DBUS_SESSION_BUS_ADDRESS through testenv::ScopedEnv, so code that finds the session
        // bus by that variable reaches this daemon.
        m_env.emplace("DBUS_SESSION_BUS_ADDRESS", m_address);
    }
    ~PrivateSessionBus()
    {
        // The forked daemon is not stopped by pclose. Only this SIGTERM ends it, and only when a
        // pid was read.
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
    }
    bool Ok() const { return !m_address.empty() && m_pid > 0; }
    const std::string& Address() const { return m_address; }

    // A new connection of the test's own, dispatching in the calling thread's default context.
    GDBusConnection* Connect() const
    {
        // MESSAGE_BUS_CONNECTION makes the connection register with the daemon and get a unique
        // name. No GError is asked for, so a failure shows up only as null. The caller owns the
        // returned reference.
        return g_dbus_connection_new_for_address_sync(
            m_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }

private:
    std::string m_address;
    int m_pid = -1;
    std::optional<testenv::ScopedEnv> m_env;
};

// A service object on its own thread: owns `name` and answers calls on `path` through `handler`.
class ThreadService {
public:
    using Handler = std::function<void(GDBusConnection*, const std::string& method, GVariant* parameters,
                                       GDBusMethodInvocation*)>;

    ThreadService(const PrivateSessionBus& bus, std::string name, std::string path, const char* xml, Handler handler)
        : m_handler(std::move(handler))
    {
        // The context and loop exist before the thread starts, so the destructor can quit and free
        // them whatever the thread has reached.
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        std::promise<void> ready;
        auto started = ready.get_future();
        // name, path and xml are copied into the thread. bus, ready and this are captured by
        // reference, which holds because the constructor blocks on started until set_value.
        m_thread = std::thread([&, name, path, xml] {
            // Pushing the context before Connect makes the new connection dispatch its calls in
            // this thread's loop, not in the test's thread.
            g_main_context_push_thread_default(m_context);
            m_bus = bus.Connect();
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
            static const GDBusInterfaceVTable vtable{&ThreadService::OnCall, nullptr, nullptr, {}};
            // Only interfaces[0] of the XML is served. The vtable is static and shared by every
            // instance; this is passed as user data so OnCall can find the handler.
            g_dbus_connection_register_object(m_bus, path.c_str(), node->interfaces[0], &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(node);
            // Asks the daemon for the well-known name. A failed or refused request is not checked,
            // only the reply is released.
            GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "RequestName",
                                                          g_variant_new("(su)", name.c_str(), 4u), nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply)
                g_variant_unref(reply);
            // Signalled after the object is registered and the name requested, so a client that
            // looks the service up by name right after construction finds it.
            ready.set_value();
            // Blocks until the destructor quits the loop. The connection is then closed and
            // released on this same thread, before the context is popped.
            g_main_loop_run(m_loop);
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
            g_main_context_pop_thread_default(m_context);
        });
        started.wait();
    }
    ~ThreadService()
    {
        // Quitting from another thread wakes the loop. The join must come before the unrefs,
        // because the thread uses the loop and context until it exits.
        g_main_loop_quit(m_loop);
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

private:
    // Method-call callback for the vtable. Sender, object path and interface are dropped, so one
    // handler serves every method on the path, and it runs on the service thread.
    static void OnCall(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        static_cast<ThreadService*>(self)->m_handler(bus, method, parameters, invocation);
    }

    Handler m_handler;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    std::thread m_thread;
};

// Waits until pred() holds or the deadline passes; pred is checked under the mutex.
class Waiter {
public:
    // The change runs under the mutex so a WaitFor predicate never sees it half done. Waiters are
    // woken after the lock is released.
    void Notify(const std::function<void()>& change)
    {
        {
            std::lock_guard lock(m_mutex);
            change();
        }
        m_cv.notify_all();
    }
    // Returns pred's last value, so the result is false only if the deadline passed with pred
    // still false.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::seconds deadline = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, deadline, pred);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

} // namespace testbus
