/*
 * Puts a StatusNotifierItem tray icon and its dbusmenu menu on the session bus and forwards clicks
 * to the caller's handlers. Each Service owns a private bus connection, a GMainContext and a
 * thread. Start launches the thread and blocks on a promise until Register has opened the
 * connection, exported both objects, taken a unique name and reached the watcher. From then on the
 * D-Bus callbacks run on that thread, while SetMenu may be called from the owner's thread. The
 * menu and its revision are shared under m_menuMutex. Destroying the Service quits the loop and
 * joins the thread, which then unregisters.
 */
#include "platform/desktop/TrayIcon.h"

#include <gio/gio.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Every synchronous bus call here gives up after five seconds, so Start is bounded when the bus or
// the watcher does not answer.
constexpr int kCallTimeoutMs = 5000;

constexpr const char* kItemXml = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg type="s"/></signal>
 </interface>
</node>)xml";

constexpr const char* kMenuXml = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" name="parentId" direction="in"/>
   <arg type="i" name="recursionDepth" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="u" name="revision" direction="out"/>
   <arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="name" direction="in"/>
   <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="eventId" direction="in"/>
   <arg type="v" name="data" direction="in"/>
   <arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" name="events" direction="in"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg type="i" name="id" direction="in"/>
   <arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="ai" name="updatesNeeded" direction="out"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})"/><arg type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
  <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
 </interface>
</node>)xml";

// Numbers bus names across every icon of the process, so two icons shown at once never ask for the
// same name; it is atomic because icons start on different threads.
std::atomic<int> g_itemCounter{0};

// An item of the menu as dbusmenu lays it out: (id, properties, children).
GVariant* MenuItemLayout(int id, const std::string& label)
{
    // Each item advertises only label, enabled and visible, and an empty children array, so the
    // menu is flat.
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(label.c_str()));
    g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    return g_variant_new("(i@a{sv}@av)", id, g_variant_builder_end(&props),
                         g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0));
}

} // namespace

class TrayIcon::Service {
public:
    Service(const TrayIconHandlers& handlers, std::string id, std::string tooltip, std::string iconName,
            TrayIconPixels pixels, std::vector<TrayMenuItem> menu)
        : m_handlers(handlers), m_id(std::move(id)), m_tooltip(std::move(tooltip)), m_iconName(std::move(iconName)),
          m_pixels(std::move(pixels)), m_menu(std::move(menu))
    {
        // The context is made here but becomes thread-default only inside Run, on the service
        // thread.
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
    }

    ~Service()
    {
        // The thread is joinable only after a successful Start, because a failed Start has already
        // joined it; quitting the loop lets Run fall through to Unregister on that thread.
        if (m_thread.joinable()) {
            g_main_loop_quit(m_loop);
            m_thread.join();
        }
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    // Runs the bus side on its own thread; true once the notification area took the icon.
    bool Start()
    {
        // The promise lives on this stack; the thread may refer to it because result.get() blocks
        // until Run has set the value and stops using it.
        std::promise<bool> started;
        std::future<bool> result = started.get_future();
        m_thread = std::thread([this, &started] { Run(started); });
        if (result.get())
            return true;
        // On failure Run skips the loop and returns right after Unregister, so this join does not
        // wait long.
        m_thread.join();
        return false;
    }

    void SetMenu(std::vector<TrayMenuItem> menu)
    {
        // The revision is taken under the lock so the signal carries the same number that Layout
        // will report next. The signal is sent after the lock is released, with parent 0, which
        // tells hosts to fetch the whole layout again.
        guint revision;
        {
            std::lock_guard lock(m_menuMutex);
            m_menu = std::move(menu);
            revision = ++m_revision;
        }
        if (m_bus) // GDBus connections may be used from any thread
            g_dbus_connection_emit_signal(m_bus, nullptr, kMenuPath, "com.canonical.dbusmenu", "LayoutUpdated",
                                          g_variant_new("(ui)", revision, 0), nullptr);
    }

private:
    void Run(std::promise<bool>& started)
    {
        // Pushed first so that register_object and signal_subscribe attach their callbacks to this
        // context, which makes them run on this thread.
        g_main_context_push_thread_default(m_context);
        const bool ok = Register();
        started.set_value(ok);
        if (ok)
            g_main_loop_run(m_loop);
        // Runs after a failed Register too, releasing whatever it managed to set up.
        Unregister();
        g_main_context_pop_thread_default(m_context);
    }

    bool Register()
    {
        GError* error = nullptr;
        // A private connection needs the bus address resolved by hand, since no shared connection
        // is used.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!address) {
            g_clear_error(&error);
            return false;
        }
        // A connection of our own: closing it takes the name and the objects off the bus at once.
        m_bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        if (!m_bus) {
            g_clear_error(&error);
            return false;
        }
        // Keeps the process alive when this connection closes, whether Unregister closes it or the
        // bus goes away.
        g_dbus_connection_set_exit_on_close(m_bus, FALSE);
        // Both objects are exported before the name is requested, so a host that sees the name can
        // already query them.
        if (!RegisterObject(kItemXml, kItemPath, &kItemVTable, &m_itemRegistration) ||
            !RegisterObject(kMenuXml, kMenuPath, &kMenuVTable, &m_menuRegistration))
            return false;

        // For example, the second icon of process 4242 asks for
        // "org.kde.StatusNotifierItem-4242-2".
        m_busName = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++g_itemCounter);
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", m_busName.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return false;
        }
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        if (answer != 1) // not the primary owner
            return false;

        // A notification area that starts later (or restarts) takes the icon again.
        m_watcherSubscription = g_dbus_connection_signal_subscribe(
            m_bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
            kWatcherName, G_DBUS_SIGNAL_FLAGS_NONE, &Service::OnWatcherOwnerChanged, this, nullptr);
        return RegisterWithWatcher();
    }

    // Each XML blob holds a single interface, so interfaces[0] is the one to export. This Service
    // is the user data of every callback. A registration id of 0 means failure.
    bool RegisterObject(const char* xml, const char* path, const GDBusInterfaceVTable* vtable, guint* registration)
    {
        GError* error = nullptr;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
        if (!node) {
            g_clear_error(&error);
            return false;
        }
        *registration = g_dbus_connection_register_object(m_bus, path, node->interfaces[0], vtable, this, nullptr, &error);
        g_dbus_node_info_unref(node);
        g_clear_error(&error);
        return *registration != 0;
    }

    // Called at start and again each time the watcher gets a new owner. NO_AUTO_START means no
    // watcher is launched just for this call, so Start fails when no notification area is running.
    // Any reply is accepted.
    bool RegisterWithWatcher()
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
            g_variant_new("(s)", m_busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
            nullptr, &error);
        if (!reply) {
            g_clear_error(&error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    void Unregister()
    {
        if (!m_bus)
            return;
        // Each id is 0 when its step never happened, so this undoes a partial Register too.
        if (m_watcherSubscription)
            g_dbus_connection_signal_unsubscribe(m_bus, m_watcherSubscription);
        if (m_itemRegistration)
            g_dbus_connection_unregister_object(m_bus, m_itemRegistration);
        if (m_menuRegistration)
            g_dbus_connection_unregister_object(m_bus, m_menuRegistration);
        // Closing the connection drops the bus name. m_bus is cleared before the last reference is
        // released.
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        GDBusConnection* bus = m_bus;
        m_bus = nullptr;
        g_object_unref(bus);
    }

    static void OnWatcherOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                      GVariant* parameters, gpointer self)
    {
        const gchar* name = nullptr;
        const gchar* oldOwner = nullptr;
        const gchar* newOwner = nullptr;
        // &s borrows the strings from parameters, so nothing is freed. An empty new owner means
        // the watcher went away, and then there is nothing to register with.
        g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
        if (newOwner && *newOwner)
            static_cast<Service*>(self)->RegisterWithWatcher();
    }

    // Gives an empty list unless the size is positive and argb holds exactly width × height
    // pixels; a 2×2 icon needs 4 values and becomes 16 bytes.
    GVariant* Pixmaps() const
    {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
        const size_t count = static_cast<size_t>(m_pixels.width) * static_cast<size_t>(m_pixels.height);
        if (m_pixels.width > 0 && m_pixels.height > 0 && m_pixels.argb.size() == count) {
            // ARGB32 in network byte order.
            std::vector<guint8> bytes;
            bytes.reserve(count * 4);
            for (uint32_t p : m_pixels.argb)
                for (int shift : {24, 16, 8, 0})
                    bytes.push_back(static_cast<guint8>(p >> shift));
            g_variant_builder_add(&list, "(ii@ay)", m_pixels.width, m_pixels.height,
                                  g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
        }
        return g_variant_builder_end(&list);
    }

    GVariant* ItemProperty(const gchar* name)
    {
        const std::string_view n(name);
        if (n == "Category")
            return g_variant_new_string("Hardware");
        // Id and Title both report m_id.
        if (n == "Id" || n == "Title")
            return g_variant_new_string(m_id.c_str());
        if (n == "Status")
            return g_variant_new_string("Active");
        if (n == "WindowId")
            return g_variant_new_int32(0);
        if (n == "IconName")
            return g_variant_new_string(m_iconName.c_str());
        if (n == "IconPixmap")
            return Pixmaps();
        // The tuple is icon name, pixmaps, title and description; m_tooltip fills the title and
        // the description stays empty.
        if (n == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", m_iconName.c_str(), Pixmaps(), m_tooltip.c_str(), "");
        if (n == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (n == "Menu")
            return g_variant_new_object_path(kMenuPath);
        // Properties not in the introspection XML give no value.
        return nullptr;
    }

    void ItemCall(const gchar* method, GVariant* parameters)
    {
        const std::string_view m(method);
        // Primary and secondary activation reach the same handler. Scroll and calls with no
        // handler set do nothing. OnItemCall still sends an empty reply.
        if ((m == "Activate" || m == "SecondaryActivate") && m_handlers.activate) {
            m_handlers.activate();
        } else if (m == "ContextMenu" && m_handlers.contextMenu) {
            gint32 x = 0, y = 0;
            g_variant_get(parameters, "(ii)", &x, &y);
            m_handlers.contextMenu(x, y);
        }
    }

    GVariant* Layout(gint32 parentId)
    {
        std::lock_guard lock(m_menuMutex);
        // Ids are 1-based positions in m_menu and 0 is the root. A valid id gives just that item;
        // 0, negative or out-of-range ids give the whole root. Only parentId is read; depth and
        // property names are ignored.
        if (parentId > 0 && static_cast<size_t>(parentId) <= m_menu.size())
            return g_variant_new("(u@(ia{sv}av))", m_revision, MenuItemLayout(parentId, m_menu[parentId - 1].label));
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        for (size_t i = 0; i < m_menu.size(); ++i)
            g_variant_builder_add(&children, "v", MenuItemLayout(static_cast<int>(i + 1), m_menu[i].label));
        GVariantBuilder rootProps;
        g_variant_builder_init(&rootProps, G_VARIANT_TYPE("a{sv}"));
        // The root's "submenu" display tells hosts its children form the menu.
        g_variant_builder_add(&rootProps, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_new("(u@(ia{sv}av))", m_revision,
                             g_variant_new("(i@a{sv}@av)", 0, g_variant_builder_end(&rootProps),
                                           g_variant_builder_end(&children)));
    }

    GVariant* GroupProperties(GVariant* ids)
    {
        std::lock_guard lock(m_menuMutex);
        GVariantBuilder out;
        g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
        std::vector<gint32> wanted;
        GVariantIter iter;
        g_variant_iter_init(&iter, ids);
        gint32 id;
        while (g_variant_iter_next(&iter, "i", &id))
            wanted.push_back(id);
        // An empty id list asks for every item: with three items it becomes 1, 2, 3.
        if (wanted.empty())
            for (size_t i = 0; i < m_menu.size(); ++i)
                wanted.push_back(static_cast<gint32>(i + 1));
        for (gint32 w : wanted) {
            // Unknown ids are skipped rather than reported, and each item returns only its label.
            if (w < 1 || static_cast<size_t>(w) > m_menu.size())
                continue;
            GVariantBuilder props;
            g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(m_menu[w - 1].label.c_str()));
            g_variant_builder_add(&out, "(i@a{sv})", w, g_variant_builder_end(&props));
        }
        return g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out));
    }

    // "clicked" on an item: its command. False for an id the menu does not have.
    bool MenuEvent(gint32 id, const gchar* eventId)
    {
        int command = 0;
        {
            // The lock is released before the handler runs, so the handler may call SetMenu
            // without deadlocking on this non-recursive mutex.
            std::lock_guard lock(m_menuMutex);
            if (id < 1 || static_cast<size_t>(id) > m_menu.size())
                return false;
            command = m_menu[id - 1].command;
        }
        // Other event ids on a valid item are accepted and ignored.
        if (std::string_view(eventId) == "clicked" && m_handlers.menuCommand)
            m_handlers.menuCommand(command);
        return true;
    }

    void MenuCall(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation)
    {
        const std::string_view m(method);
        if (m == "GetLayout") {
            gint32 parent = 0;
            g_variant_get_child(parameters, 0, "i", &parent);
            g_dbus_method_invocation_return_value(invocation, Layout(parent));
        } else if (m == "GetGroupProperties") {
            GVariant* ids = g_variant_get_child_value(parameters, 0);
            g_dbus_method_invocation_return_value(invocation, GroupProperties(ids));
            // get_child_value returns a new reference, which is dropped once the reply is built.
            g_variant_unref(ids);
        } else if (m == "GetProperty") {
            gint32 id = 0;
            const gchar* name = nullptr;
            g_variant_get(parameters, "(i&s)", &id, &name);
            std::lock_guard lock(m_menuMutex);
            // Only "label" can be read one item at a time; any other name or id gets a dbusmenu
            // error.
            if (id >= 1 && static_cast<size_t>(id) <= m_menu.size() && std::string_view(name) == "label")
                g_dbus_method_invocation_return_value(
                    invocation, g_variant_new("(v)", g_variant_new_string(m_menu[id - 1].label.c_str())));
            else
                g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error", "no such property");
        } else if (m == "Event") {
            gint32 id = 0;
            const gchar* eventId = nullptr;
            g_variant_get_child(parameters, 0, "i", &id);
            g_variant_get_child(parameters, 1, "&s", &eventId);
            if (MenuEvent(id, eventId))
                g_dbus_method_invocation_return_value(invocation, nullptr);
            else
                g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error", "no such item");
        } else if (m == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            gint32 id;
            const gchar* eventId;
            GVariant* data;
            guint32 timestamp;
            // &s borrows eventId, but the v slot returns a new reference, hence the unref below.
            // Ids for items not in the menu are collected into the idErrors reply instead of
            // failing the whole call.
            while (g_variant_iter_next(events, "(i&svu)", &id, &eventId, &data, &timestamp)) {
                if (!MenuEvent(id, eventId))
                    g_variant_builder_add(&errors, "i", id);
                g_variant_unref(data);
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        } else if (m == "AboutToShow") {
            // FALSE tells the host the layout it has is current, since the menu changes only
            // through SetMenu and LayoutUpdated.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else if (m == "AboutToShowGroup") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                                            g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        }
    }

    // Fixed values that need no Service state, which is why OnMenuProperty ignores its user data.
    static GVariant* MenuProperty(const gchar* name)
    {
        const std::string_view n(name);
        if (n == "Version")
            return g_variant_new_uint32(3);
        if (n == "TextDirection")
            return g_variant_new_string("ltr");
        if (n == "Status")
            return g_variant_new_string("normal");
        if (n == "IconThemePath")
            return g_variant_new_strv(nullptr, 0);
        return nullptr;
    }

    static void OnItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        static_cast<Service*>(self)->ItemCall(method, parameters);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* OnItemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer self)
    {
        return static_cast<Service*>(self)->ItemProperty(name);
    }
    static void OnMenuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        static_cast<Service*>(self)->MenuCall(method, parameters, invocation);
    }
    static GVariant* OnMenuProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer)
    {
        return MenuProperty(name);
    }

    // There is no set_property slot, so every property is read-only over the bus.
    static constexpr GDBusInterfaceVTable kItemVTable{&Service::OnItemCall, &Service::OnItemProperty, nullptr, {}};
    static constexpr GDBusInterfaceVTable kMenuVTable{&Service::OnMenuCall, &Service::OnMenuProperty, nullptr, {}};

    TrayIconHandlers m_handlers;
    std::string m_id;
    std::string m_tooltip;
    std::string m_iconName;
    TrayIconPixels m_pixels;
    // Guards m_menu and m_revision, which the owner's thread and the service thread both touch.
    std::mutex m_menuMutex;
    std::vector<TrayMenuItem> m_menu;
    // Bumped by each SetMenu and reported with every layout, so hosts can tell a layout is stale.
    guint m_revision = 1;

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    // Non-null from a successful connect in Register until Unregister; SetMenu emits only while it
    // is set.
    GDBusConnection* m_bus = nullptr;
    std::string m_busName;
    guint m_itemRegistration = 0;
    guint m_menuRegistration = 0;
    guint m_watcherSubscription = 0;
};

// The handlers are copied into each Service, so they must stay valid for any icon shown from them.
TrayIcon::TrayIcon(TrayIconHandlers handlers) : m_handlers(std::move(handlers)) {}

TrayIcon::~TrayIcon()
{
    Remove();
}

bool TrayIcon::Show(const std::string& id, const std::string& tooltip, const std::string& iconName,
                    TrayIconPixels pixels, std::vector<TrayMenuItem> menu)
{
    // The previous icon is taken down before the new one starts, so at most one Service exists.
    // After a failed start nothing is shown and IsShown is false.
    Remove();
    auto service = std::make_unique<Service>(m_handlers, id, tooltip, iconName, std::move(pixels), std::move(menu));
    if (!service->Start())
        return false;
    m_service = std::move(service);
    return true;
}

void TrayIcon::SetMenu(std::vector<TrayMenuItem> menu)
{
    if (m_service)
        m_service->SetMenu(std::move(menu));
}

void TrayIcon::Remove()
{
    // Destroys the Service, which quits its loop, unregisters on its thread and joins it before
    // this returns.
    m_service.reset();
}

bool TrayIcon::IsShown() const
{
    return m_service != nullptr;
}

} // namespace platform
