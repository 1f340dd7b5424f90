/*
 * Tests platform::TrayIcon on a private session bus, with the test playing the desktop side.
 * Without a watcher, Show must fail. With a fake StatusNotifierWatcher on its own thread, the icon
 * registers. A second connection then reads the item's tooltip and pixmap, clicks the item, reads
 * and clicks its dbusmenu, checks new menu texts after SetMenu, and checks that Remove gives up
 * the item's bus name. Handler results are recorded in a Seen and awaited through its Waiter.
 */
#include "platform/desktop/TrayIcon.h"

#include "SessionBus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declares only the registration method with one string in. ThreadService serves interfaces[0], so
// this is the whole served interface.
constexpr const char* kWatcherXml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
</interface></node>)";

// Holds what the watcher thread and the icon's handlers record. Every change goes through
// waiter.Notify, so WaitFor predicates read it under the same mutex.
struct Seen {
    testbus::Waiter waiter;
    std::string registered; // the item's bus name as the notification area got it
    int activations = 0;
    std::vector<int> commands;
};

// Uses a 10 s timeout and no GError, so any failure, including a D-Bus error reply, comes back as
// null. The caller owns a non-null reply.
GVariant* CallSync(GDBusConnection* bus, const std::string& name, const char* path, const char* iface,
                   const char* method, GVariant* args)
{
    return g_dbus_connection_call_sync(bus, name.c_str(), path, iface, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                       10000, nullptr, nullptr);
}

std::string LayoutLabels(GVariant* reply)
{
    // (u (ia{sv}av)): the labels of the root's children, joined by '|'.
    GVariant* root = g_variant_get_child_value(reply, 1);
    // The root is child 1 of the reply, and its av of children is child 2 of the root.
    GVariant* children = g_variant_get_child_value(root, 2);
    std::string labels;
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        // Each child arrives boxed in a variant and must be unwrapped before its property
        // dictionary, at index 1, can be read.
        GVariant* item = g_variant_get_variant(boxed);
        GVariant* props = g_variant_get_child_value(item, 1);
        const gchar* label = "";
        // &s borrows from props, so the text is copied into labels before props is released. An
        // item without a label adds an empty text.
        g_variant_lookup(props, "label", "&s", &label);
        labels += (labels.empty() ? "" : "|") + std::string(label);
        g_variant_unref(props);
        g_variant_unref(item);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    return labels;
}

// Fills the first and third handler slots and leaves the second null. seen is captured by
// reference, so it must outlive the icon; each test ensures this by declaring seen first.
platform::TrayIconHandlers Recording(Seen& seen)
{
    return {[&seen] { seen.waiter.Notify([&] { ++seen.activations; }); }, nullptr,
            [&seen](int command) { seen.waiter.Notify([&] { seen.commands.push_back(command); }); }};
}

} // namespace

TEST(TrayIcon, WithoutANotificationAreaTheIconIsNotShown)
{
    testbus::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Seen seen;
    platform::TrayIcon icon(Recording(seen));
    // No service owns the watcher name on this fresh bus, so Show has nothing to register with.
    EXPECT_FALSE(icon.Show("Keystead", "Keystead", "org.keystead.Keystead", {}, {{200, "Close"}, {100, "Exit"}}));
    EXPECT_FALSE(icon.IsShown());
}

TEST(TrayIcon, RegistersServesTipIconAndMenuAndReportsClicks)
{
    testbus::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Seen seen;
    // Constructed before the icon so the watcher name is already owned when Show looks for it.
    testbus::ThreadService watcher(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", kWatcherXml,
                                   [&](GDBusConnection*, const std::string&, GVariant* parameters,
                                       GDBusMethodInvocation* invocation) {
                                       const gchar* service = nullptr;
                                       // &s borrows from parameters, so the name is copied into a
                                       // std::string before Notify hands it to the test thread.
                                       g_variant_get(parameters, "(&s)", &service);
                                       const std::string name = service;
                                       seen.waiter.Notify([&] { seen.registered = name; });
                                       // A null value replies with an empty tuple, since the
                                       // method has no out arguments.
                                       g_dbus_method_invocation_return_value(invocation, nullptr);
                                   });

    platform::TrayIcon icon(Recording(seen));
    // Width 2 and height 1, with one 32-bit value per pixel, so the pixmap read below must hold 2
    // × 1 × 4 = 8 bytes.
    platform::TrayIconPixels pixels{2, 1, {0x80FF0000u, 0xFF00FF7Fu}};
    ASSERT_TRUE(icon.Show("Keystead", "Keystead K2 Pro", "org.keystead.Keystead", pixels,
                          {{200, "Close behaviour"}, {100, "Exit"}}));
    EXPECT_TRUE(icon.IsShown());
    // The registration is handled on the watcher's thread, so the test waits for it instead of
    // reading seen.registered at once.
    ASSERT_TRUE(seen.waiter.WaitFor([&] { return !seen.registered.empty(); }));

    // A separate client connection stands in for the notification area and addresses the item by
    // the bus name the watcher received.
    GDBusConnection* host = bus.Connect();
    ASSERT_NE(host, nullptr);
    const std::string item = seen.registered;

    // The tip and the picture, as a notification area reads them.
    GVariant* tip = CallSync(host, item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                             g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"));
    ASSERT_NE(tip, nullptr);
    GVariant* tipValue = nullptr;
    g_variant_get(tip, "(v)", &tipValue);
    const gchar* title = nullptr;
    // The ToolTip value is a tuple whose field at index 2 is the title.
    g_variant_get_child(tipValue, 2, "&s", &title);
    EXPECT_STREQ(title, "Keystead K2 Pro");
    g_variant_unref(tipValue);
    g_variant_unref(tip);

    GVariant* pixmap = CallSync(host, item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.kde.StatusNotifierItem", "IconPixmap"));
    ASSERT_NE(pixmap, nullptr);
    GVariant* list = nullptr;
    g_variant_get(pixmap, "(v)", &list);
    // Exactly one pixmap is expected, of the size given to Show.
    ASSERT_EQ(g_variant_n_children(list), 1u);
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    g_variant_get_child(list, 0, "(ii@ay)", &w, &h, &bytes);
    gsize n = 0;
    const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &n, 1));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // ARGB in network byte order, pixel by pixel.
    EXPECT_EQ(std::vector<guint8>(data, data + n), (std::vector<guint8>{0x80, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0x7F}));
    g_variant_unref(bytes);
    g_variant_unref(list);
    g_variant_unref(pixmap);

    // A click shows the window.
    GVariant* r = CallSync(host, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                           g_variant_new("(ii)", 10, 10));
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    EXPECT_TRUE(seen.waiter.WaitFor([&] { return seen.activations == 1; }));

    // The menu: its two items, in order, and a click on the second gives its command.
    GVariant* layout = CallSync(host, item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(LayoutLabels(layout), "Close behaviour|Exit");
    g_variant_unref(layout);
    // Item id 2 is expected to be the second entry, Exit, whose command is 100.
    r = CallSync(host, item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                 g_variant_new("(isvu)", 2, "clicked", g_variant_new_string(""), 0u));
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    EXPECT_TRUE(seen.waiter.WaitFor([&] { return seen.commands == std::vector<int>{100}; }));
    // An item the menu does not have is an error, not a command.
    EXPECT_EQ(CallSync(host, item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                       g_variant_new("(isvu)", 9, "clicked", g_variant_new_string(""), 0u)),
              nullptr);

    // New texts after a language change.
    icon.SetMenu({{200, "关闭方式"}, {100, "退出"}});
    // The same two entries in the same order must now carry the texts passed to SetMenu.
    layout = CallSync(host, item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                      g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(LayoutLabels(layout), "关闭方式|退出");
    g_variant_unref(layout);

    // Removed: the item leaves the bus.
    icon.Remove();
    EXPECT_FALSE(icon.IsShown());
    // The bus itself is asked whether anyone still owns the item's name. False means Remove
    // released it.
    GVariant* owner = CallSync(host, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", item.c_str()));
    ASSERT_NE(owner, nullptr);
    gboolean has = TRUE;
    g_variant_get(owner, "(b)", &has);
    EXPECT_FALSE(has);
    g_variant_unref(owner);
    g_object_unref(host);
}
