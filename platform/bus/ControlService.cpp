/*
 * Serves one interface from introspection XML on the session bus, with its own GDBus connection,
 * main context and thread. Start launches the thread. The thread parses the XML, connects,
 * registers the object and requests the name, then reports through a promise before running the
 * loop. Stop quits the loop, after which the thread unregisters and closes the connection. Method
 * calls reach the call handler as BusValues, together with an InvocationCall that the owner
 * answers once from any thread. Emitters on other threads share the connection and interface
 * pointers under m_connectionLock; the interface pointer stays null whenever the service is not
 * serving.
 */
#include "platform/bus/ControlService.h"

#include "platform/bus/BusVariant.h"

#include <future>
#include <mutex>
#include <thread>

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 5000;
constexpr const char* kUnanswered = "org.freedesktop.DBus.Error.Failed";

// One call on its way: answered once; a call dropped unanswered fails rather than hang its caller.
class InvocationCall : public BusCall {
public:
    // The method handler hands the invocation over; answering gives it back to GDBus.
    explicit InvocationCall(GDBusMethodInvocation* invocation) : m_invocation(invocation) {}
    // Runs when the last BusCallPtr copy goes. After Return or Fail the invocation has already
    // been taken, so this sends nothing.
    ~InvocationCall() override
    {
        Fail(kUnanswered, "the call was not answered");
    }

    void Return(BusList out) override
    {
        // A second answer finds null and is ignored, whichever thread gave the first.
        GDBusMethodInvocation* invocation = Take();
        if (!invocation)
            return;
        const GDBusMethodInfo* method = g_dbus_method_invocation_get_method_info(invocation);
        // The out values are fitted to the method's declared out arguments. A count or type
        // mismatch becomes a Failed error instead of a reply.
        GVariant* reply = ToArgsTuple(out, method ? method->out_args : nullptr);
        if (reply)
            g_dbus_method_invocation_return_value(invocation, reply);
        else
            g_dbus_method_invocation_return_dbus_error(invocation, kUnanswered, "the answer does not fit the interface");
    }

    void Fail(const std::string& errorName, const std::string& message) override
    {
        GDBusMethodInvocation* invocation = Take();
        if (!invocation)
            return;
        // The message travels as UTF-8; a bad byte must not take the call down with it.
        gchar* text = g_utf8_make_valid(message.c_str(), gssize(message.size()));
        g_dbus_method_invocation_return_dbus_error(invocation, errorName.c_str(), text);
        g_free(text);
    }

private:
    // The invocation, once: the return functions consume the reference.
    GDBusMethodInvocation* Take()
    {
        // The lock makes the handover atomic when Return, Fail and the destructor race on
        // different threads.
        std::lock_guard lock(m_lock);
        GDBusMethodInvocation* invocation = m_invocation;
        m_invocation = nullptr;
        return invocation;
    }

    std::mutex m_lock;
    GDBusMethodInvocation* m_invocation;
};

} // namespace

class ControlService::Bus {
public:
    Bus(std::string busName, std::string path, std::string xml, ControlServiceHandlers handlers)
        : m_name(std::move(busName)), m_path(std::move(path)), m_xml(std::move(xml)), m_handlers(std::move(handlers))
    {
        // A private context, so the connection's dispatches run only in this service's loop and
        // never in the program's default one.
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
    }

    ~Bus()
    {
        // The thread must be joined before the loop and context it uses are released. m_node goes
        // last because Property reads it.
        Shutdown();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
        if (m_node)
            g_dbus_node_info_unref(m_node);
    }

    bool Start()
    {
        std::promise<bool> started;
        std::future<bool> result = started.get_future();
        // Run touches `started` only until set_value, and Start blocks on the future until then,
        // so the reference never outlives this frame.
        m_thread = std::thread([this, &started] { Run(started); });
        if (result.get())
            return true;
        // On failure Run has already cleaned up and ends by itself, so this join does not wait on
        // a loop.
        m_thread.join();
        return false;
    }

    // Off the bus: the loop ends, the object and the name go with the connection.
    void Shutdown()
    {
        // After a failed Start or an earlier Shutdown the thread is not joinable, so repeated
        // calls do nothing. g_main_loop_quit may be called from any thread.
        if (m_thread.joinable()) {
            g_main_loop_quit(m_loop);
            m_thread.join();
        }
    }

    void EmitSignal(const std::string& name, const BusList& args)
    {
        std::lock_guard lock(m_connectionLock);
        // Nothing is sent while not serving, nor for an unknown signal name or for arguments that
        // do not fit its declaration, and no error is reported. The lock is held across the emit
        // so Unregister cannot close the connection underneath it.
        if (!m_connection || !m_interface)
            return;
        const GDBusSignalInfo* signal = g_dbus_interface_info_lookup_signal(m_interface, name.c_str());
        GVariant* values = signal ? ToArgsTuple(args, signal->args) : nullptr;
        if (values)
            g_dbus_connection_emit_signal(m_connection, nullptr, m_path.c_str(), m_interface->name, name.c_str(), values,
                                          nullptr);
    }

    void EmitPropertiesChanged(const std::vector<std::string>& names)
    {
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        // Values are asked of the property handler on the calling thread, before the lock is
        // taken. Properties that are unknown or have no value are left out of the change set.
        for (const std::string& name : names)
            if (GVariant* v = Property(name))
                g_variant_builder_add(&changed, "{sv}", name.c_str(), v);
        GVariant* changes = g_variant_builder_end(&changed);
        std::lock_guard lock(m_connectionLock);
        // When not serving, nothing consumes the floating change set, so it is sunk and freed
        // here.
        if (!m_connection || !m_interface) {
            g_variant_unref(g_variant_ref_sink(changes));
            return;
        }
        // The '@' in the format consumes the floating change set. The invalidated list is always
        // empty, since each listed value is sent.
        g_dbus_connection_emit_signal(m_connection, nullptr, m_path.c_str(), "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged",
                                      g_variant_new("(s@a{sv}@as)", m_interface->name, changes,
                                                    g_variant_new_strv(nullptr, 0)),
                                      nullptr);
    }

private:
    void Run(std::promise<bool>& started)
    {
        // Pushed before Register, so the connection made there attaches to m_context and
        // dispatches in this loop.
        g_main_context_push_thread_default(m_context);
        const bool ok = Register();
        // Reported before the loop starts, so Start returns as soon as the name is owned or
        // refused.
        started.set_value(ok);
        if (ok)
            g_main_loop_run(m_loop);
        // Also runs after a failed Register, releasing whatever part of the setup succeeded.
        Unregister();
        g_main_context_pop_thread_default(m_context);
    }

    bool Register()
    {
        GError* error = nullptr;
        m_node = g_dbus_node_info_new_for_xml(m_xml.c_str(), &error);
        g_clear_error(&error);
        // Only the first interface of the node is served, and XML with no interface makes Start
        // fail.
        if (!m_node || !m_node->interfaces || !m_node->interfaces[0])
            return false;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!address) {
            g_clear_error(&error);
            return false;
        }
        // A connection of our own: closing it takes the name and the object off the bus at once.
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        g_clear_error(&error);
        if (!connection)
            return false;
        // Losing the bus then closes this connection without ending the process.
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        {
            std::lock_guard lock(m_connectionLock);
            // The connection is published before the name is requested, but m_interface stays
            // null, so emitters keep silent until the name is owned.
            m_connection = connection;
        }
        // With no set_property entry, properties can only be read over the bus.
        static const GDBusInterfaceVTable vtable{&Bus::OnCall, &Bus::OnGetProperty, nullptr, {}};
        m_registration = g_dbus_connection_register_object(m_connection, m_path.c_str(), m_node->interfaces[0], &vtable,
                                                           this, nullptr, &error);
        g_clear_error(&error);
        if (!m_registration)
            return false;
        // Asks the bus daemon for the well-known name and fails rather than waiting in a queue.
        // The call blocks this thread for at most kCallTimeoutMs.
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", m_name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return false;
        }
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        if (answer != 1) // another process owns the name
            return false;
        // Signals need the interface once the name is ours.
        std::lock_guard lock(m_connectionLock);
        m_interface = m_node->interfaces[0];
        return true;
    }

    void Unregister()
    {
        GDBusConnection* connection = nullptr;
        {
            std::lock_guard lock(m_connectionLock);
            // Taken out under the lock first, so any emitter after this point sees null and never
            // uses a closing connection.
            connection = m_connection;
            m_connection = nullptr;
            m_interface = nullptr;
        }
        if (!connection)
            return;
        if (m_registration)
            g_dbus_connection_unregister_object(connection, m_registration);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr); // answers given just before (Quit) leave
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }

    GVariant* Property(const std::string& name)
    {
        // Serves both GetProperty and EmitPropertiesChanged. It yields null when there is no
        // handler, the property is not declared, the handler has no value, or the value does not
        // fit the declared signature.
        if (!m_handlers.property || !m_node)
            return nullptr;
        const GDBusPropertyInfo* info = g_dbus_interface_info_lookup_property(m_node->interfaces[0], name.c_str());
        if (!info)
            return nullptr;
        const std::optional<BusValue> value = m_handlers.property(name);
        if (!value)
            return nullptr;
        GVariantType* type = g_variant_type_new(info->signature);
        GVariant* v = ToVariant(*value, type);
        g_variant_type_free(type);
        return v;
    }

    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* bus = static_cast<Bus*>(self);
        // Wrapped before the handler runs, so a missing handler, or one that drops the call, still
        // answers with a Failed error through the destructor.
        auto call = std::make_shared<InvocationCall>(invocation);
        BusValue args = FromVariant(parameters);
        // The parameters are a tuple, so they read back as a BusList of the in arguments.
        BusList list = args.List() ? *args.List() : BusList{};
        if (bus->m_handlers.call)
            bus->m_handlers.call(method, std::move(list), std::move(call));
    }

    static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                   GError** error, gpointer self)
    {
        GVariant* v = static_cast<Bus*>(self)->Property(name);
        // A null value becomes an UnknownProperty error that names the property.
        if (!v)
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no value for %s", name);
        return v;
    }

    std::string m_name;
    std::string m_path;
    std::string m_xml;
    ControlServiceHandlers m_handlers;
    GDBusNodeInfo* m_node = nullptr;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    std::mutex m_connectionLock; // m_connection and m_interface, read by emitters on any thread
    GDBusConnection* m_connection = nullptr;
    GDBusInterfaceInfo* m_interface = nullptr;
    // Id of the object registration; it stays zero when registering failed, which Unregister
    // checks.
    guint m_registration = 0;
};

ControlService::ControlService(std::string busName, std::string objectPath, std::string introspection,
                               ControlServiceHandlers handlers)
    : m_bus(std::make_unique<Bus>(std::move(busName), std::move(objectPath), std::move(introspection), std::move(handlers)))
{
}

ControlService::~ControlService() { Stop(); }

bool ControlService::Start()
{
    // A running service is not started twice.
    if (m_running)
        return true;
    m_running = m_bus->Start();
    return m_running;
}

void ControlService::Stop()
{
    // The bus side stays until the service goes: emitters on other threads find it closed.
    m_bus->Shutdown();
    m_running = false;
}

bool ControlService::Running() const { return m_running; }

void ControlService::EmitSignal(const std::string& name, BusList args)
{
    m_bus->EmitSignal(name, args);
}

void ControlService::EmitPropertiesChanged(const std::vector<std::string>& names)
{
    m_bus->EmitPropertiesChanged(names);
}

} // namespace platform
