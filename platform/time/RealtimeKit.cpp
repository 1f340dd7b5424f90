#include "platform/time/RealtimeKit.h"

#include <gio/gio.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

namespace platform {
namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr int kCallTimeoutMs = 2000;

std::atomic<bool> g_unavailable{false};

// The system bus, shared by the process (GIO keeps one connection); null without one.
GDBusConnection* SystemBus()
{
    if (g_unavailable)
        return nullptr;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!bus)
        g_unavailable = true;
    return bus;
}

// A call to the service; the reply (to unref) or null. A bus without the service is remembered.
GVariant* Call(GDBusConnection* bus, const char* interface, const char* method, GVariant* args, const GVariantType* reply)
{
    GError* error = nullptr;
    GVariant* result = g_dbus_connection_call_sync(bus, kService, kPath, interface, method, args, reply,
                                                   G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (error) {
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
            g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
            g_unavailable = true;
        g_error_free(error);
    }
    return result;
}

// An integer property of the service, or `fallback`.
std::int64_t Fetch(GDBusConnection* bus, const char* name, std::int64_t fallback)
{
    GVariant* reply = Call(bus, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kService, name),
                           G_VARIANT_TYPE("(v)"));
    if (!reply)
        return fallback;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::int64_t result = fallback;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
        result = g_variant_get_int32(value);
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64))
        result = g_variant_get_int64(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return result;
}

// The same, asked once: the service's limits stay while it runs, and each call costs a round
// trip that would delay the start of a macro.
template <int Which>
std::int64_t Property(GDBusConnection* bus, const char* name, std::int64_t fallback)
{
    static std::atomic<std::int64_t> known{INT64_MIN};
    if (known == INT64_MIN) {
        const std::int64_t value = Fetch(bus, name, INT64_MIN);
        if (value == INT64_MIN)
            return fallback;
        known = value;
    }
    return known;
}

// The service serves only processes whose real-time CPU time is limited to its maximum.
bool LimitRealtimeCpu(GDBusConnection* bus)
{
    const std::int64_t most = Property<0>(bus, "RTTimeUSecMax", 200000);
    if (most <= 0)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= rlim_t(most) && limit.rlim_cur <= limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max = rlim_t(most);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool Granted(GVariant* reply)
{
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

} // namespace

bool RealtimeKitMakeRealtime(pid_t tid, int priority)
{
    GDBusConnection* bus = SystemBus();
    if (!bus)
        return false;
    const std::int64_t most = Property<1>(bus, "MaxRealtimePriority", -1);
    bool granted = false;
    if (most > 0 && LimitRealtimeCpu(bus)) {
        const auto chosen = static_cast<guint32>(std::clamp<std::int64_t>(priority, 1, most));
        granted = Granted(Call(bus, kService, "MakeThreadRealtime", g_variant_new("(tu)", guint64(tid), chosen), nullptr));
    }
    g_object_unref(bus);
    return granted;
}

bool RealtimeKitMakeHighPriority(pid_t tid, int nice)
{
    GDBusConnection* bus = SystemBus();
    if (!bus)
        return false;
    const std::int64_t least = Property<2>(bus, "MinNiceLevel", 0);
    bool granted = false;
    if (least < 0 && !g_unavailable) {
        const auto chosen = static_cast<gint32>(std::max<std::int64_t>(nice, least));
        granted = Granted(Call(bus, kService, "MakeThreadHighPriority", g_variant_new("(ti)", guint64(tid), chosen), nullptr));
    }
    g_object_unref(bus);
    return granted;
}

} // namespace platform
