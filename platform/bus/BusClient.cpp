/*
 * Calls methods, reads properties and waits for signals on one object of a session-bus service
 * through GDBus. Introspection XML given at construction supplies the interface, which is always
 * its first one, and the argument types of each method. The bus connection opens lazily on first
 * use and is kept until destruction. Call and Properties block on synchronous calls; Watch runs a
 * GMainLoop that delivers the interface's signals and owner changes until SIGINT, SIGTERM or a
 * closed bus stops it. Failures come back as BusError values carrying D-Bus error names.
 */
#include "platform/bus/BusClient.h"

#include "platform/bus/BusVariant.h"

#include <glib-unix.h>

#include <csignal>

namespace platform {

namespace {

// Takes ownership of `error` and frees it. The remote error name is read before stripping, because
// stripping removes that name from the message.
BusError ErrorOf(GError* error)
{
    BusError e;
    if (!error)
        return {"org.freedesktop.DBus.Error.Failed", "unknown failure"};
    gchar* remote = g_dbus_error_get_remote_error(error);
    e.name = remote ? remote : "org.freedesktop.DBus.Error.Failed";
    g_free(remote);
    g_dbus_error_strip_remote_error(error);
    e.message = error->message ? error->message : "";
    g_error_free(error);
    return e;
}

const BusError kNoBus{"org.freedesktop.DBus.Error.NoServer", "there is no session bus"};

} // namespace

// Error names that mean the service cannot be reached at all, rather than that a call failed.
bool BusError::ServiceMissing() const
{
    return name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
           name == "org.freedesktop.DBus.Error.NoServer" || name == "org.freedesktop.DBus.Error.NoReply" ||
           name == "org.freedesktop.DBus.Error.Disconnected";
}

struct BusClient::Impl {
    std::string name;
    std::string path;
    GDBusNodeInfo* node = nullptr;
    GDBusConnection* bus = nullptr;

    // Null when the XML did not parse or declares no interface; Call, Properties and Watch then
    // report an error.
    GDBusInterfaceInfo* Interface() const { return node && node->interfaces ? node->interfaces[0] : nullptr; }

    // Connects once and keeps the connection; the GLib error is discarded, and false becomes
    // kNoBus.
    bool Connect()
    {
        if (bus)
            return true;
        GError* error = nullptr;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (error)
            g_error_free(error);
        return bus != nullptr;
    }
};

BusClient::BusClient(std::string busName, std::string objectPath, std::string introspection) : m_impl(std::make_unique<Impl>())
{
    m_impl->name = std::move(busName);
    m_impl->path = std::move(objectPath);
    GError* error = nullptr;
    // A parse failure leaves node null instead of failing here.
    m_impl->node = g_dbus_node_info_new_for_xml(introspection.c_str(), &error);
    if (error)
        g_error_free(error);
}

BusClient::~BusClient()
{
    if (m_impl->bus)
        g_object_unref(m_impl->bus);
    if (m_impl->node)
        g_dbus_node_info_unref(m_impl->node);
}

BusResult<BusList> BusClient::Call(const std::string& method, const BusList& args, int timeoutMs)
{
    GDBusInterfaceInfo* iface = m_impl->Interface();
    const GDBusMethodInfo* info = iface ? g_dbus_interface_info_lookup_method(iface, method.c_str()) : nullptr;
    if (!info)
        return BusError{"org.freedesktop.DBus.Error.UnknownMethod", "no method " + method};
    // Arguments are converted against the method's input signature before connecting, so arguments
    // that do not fit fail even without a bus.
    GVariant* parameters = ToArgsTuple(args, info->in_args);
    if (!parameters)
        return BusError{"org.freedesktop.DBus.Error.InvalidArgs", "the arguments do not fit " + method};
    if (!m_impl->Connect()) {
        // The parameters may still be floating; ref_sink followed by unref frees them either way.
        g_variant_unref(g_variant_ref_sink(parameters));
        return kNoBus;
    }
    GError* error = nullptr;
    // NO_AUTO_START: the call does not launch the service, so an absent service comes back as
    // ServiceUnknown, which ServiceMissing recognises.
    GVariant* reply = g_dbus_connection_call_sync(m_impl->bus, m_impl->name.c_str(), m_impl->path.c_str(), iface->name,
                                                  method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  timeoutMs, nullptr, &error);
    if (!reply)
        return ErrorOf(error);
    BusValue out = FromVariant(reply);
    g_variant_unref(reply);
    // The reply tuple's elements become the result list; a reply that is not a list gives an empty
    // list.
    return out.List() ? *out.List() : BusList{};
}

BusResult<BusDict> BusClient::Properties()
{
    GDBusInterfaceInfo* iface = m_impl->Interface();
    if (!iface)
        return BusError{"org.freedesktop.DBus.Error.Failed", "no interface"};
    if (!m_impl->Connect())
        return kNoBus;
    GError* error = nullptr;
    // Asks the properties interface for every property of this interface, with a 25 s timeout, and
    // expects a single dictionary.
    GVariant* reply = g_dbus_connection_call_sync(m_impl->bus, m_impl->name.c_str(), m_impl->path.c_str(),
                                                  "org.freedesktop.DBus.Properties", "GetAll",
                                                  g_variant_new("(s)", iface->name), G_VARIANT_TYPE("(a{sv})"),
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 25000, nullptr, &error);
    if (!reply)
        return ErrorOf(error);
    BusValue out = FromVariant(reply);
    g_variant_unref(reply);
    const BusList* list = out.List();
    // The dictionary is the tuple's first element; any other shape gives an empty dictionary.
    if (!list || list->empty() || !(*list)[0].Dict())
        return BusDict{};
    return *(*list)[0].Dict();
}

namespace {

// Lives on Watch's stack and points at Watch's arguments; the callbacks use it only while
// g_main_loop_run is running inside Watch.
struct WatchState {
    GMainLoop* loop = nullptr;
    const std::function<void(const std::string&, const BusList&)>* onSignal = nullptr;
    const std::function<void(bool)>* onOwner = nullptr;
};

void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant* parameters,
              gpointer data)
{
    auto* state = static_cast<WatchState*>(data);
    const BusValue args = FromVariant(parameters);
    (*state->onSignal)(signal, args.List() ? *args.List() : BusList{});
}

void OnOwner(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data)
{
    auto* state = static_cast<WatchState*>(data);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // An empty onOwner is skipped; a non-empty new owner means the service name is now owned.
    if (state->onOwner && *state->onOwner)
        (*state->onOwner)(newOwner && *newOwner);
}

gboolean OnStop(gpointer data)
{
    g_main_loop_quit(static_cast<WatchState*>(data)->loop);
    // Quitting the loop is enough; Watch removes this source after the loop returns.
    return G_SOURCE_CONTINUE;
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    // A closed connection also ends the watch, and Watch still returns no error.
    g_main_loop_quit(static_cast<WatchState*>(data)->loop);
}

} // namespace

std::optional<BusError> BusClient::Watch(const std::function<void(const std::string&, const BusList&)>& onSignal,
                                         const std::function<void(bool)>& onOwner)
{
    GDBusInterfaceInfo* iface = m_impl->Interface();
    if (!iface)
        return BusError{"org.freedesktop.DBus.Error.Failed", "no interface"};
    if (!m_impl->Connect())
        return kNoBus;
    WatchState state;
    state.loop = g_main_loop_new(nullptr, FALSE);
    state.onSignal = &onSignal;
    state.onOwner = &onOwner;
    // From any sender of the name: a program that starts later is heard as well.
    const guint signals = g_dbus_connection_signal_subscribe(m_impl->bus, nullptr, iface->name, nullptr,
                                                             m_impl->path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                             &OnSignal, &state, nullptr);
    // Owner changes are filtered on arg0, so only changes for the watched name arrive.
    const guint owner = g_dbus_connection_signal_subscribe(
        m_impl->bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        m_impl->name.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, &OnOwner, &state, nullptr);
    const gulong closed = g_signal_connect(m_impl->bus, "closed", G_CALLBACK(&OnClosed), &state);
    // Both signal sources attach to the default context, which the loop created above runs.
    const guint interrupt = g_unix_signal_add(SIGINT, &OnStop, &state);
    const guint terminate = g_unix_signal_add(SIGTERM, &OnStop, &state);
    // The subscriptions are in place once the bus has seen them: a round trip makes sure.
    GVariant* ping = g_dbus_connection_call_sync(m_impl->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (ping)
        g_variant_unref(ping);
    // The current owner state is reported once, after the subscriptions exist, so later changes
    // arrive as signals; a failed query counts as absent.
    if (onOwner) {
        GVariant* has = g_dbus_connection_call_sync(m_impl->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "NameHasOwner",
                                                    g_variant_new("(s)", m_impl->name.c_str()), G_VARIANT_TYPE("(b)"),
                                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        gboolean present = FALSE;
        if (has) {
            g_variant_get(has, "(b)", &present);
            g_variant_unref(has);
        }
        onOwner(present);
    }
    // Blocks until OnStop or OnClosed quits the loop; then every source, handler and subscription
    // is removed before returning.
    g_main_loop_run(state.loop);
    g_source_remove(interrupt);
    g_source_remove(terminate);
    g_signal_handler_disconnect(m_impl->bus, closed);
    g_dbus_connection_signal_unsubscribe(m_impl->bus, owner);
    g_dbus_connection_signal_unsubscribe(m_impl->bus, signals);
    g_main_loop_unref(state.loop);
    return std::nullopt;
}

} // namespace platform
