/*
 * Asks the user for a file to open or save, trying the desktop portal over the session bus and
 * then zenity; each reports Chosen, Cancelled or Unavailable. FirstAvailableFileDialog runs its
 * dialogs in order and stops at the first answer that is not Unavailable, so a cancel in the
 * portal does not bring up zenity. The portal path opens a private connection on a private main
 * context and subscribes to the Response signal before calling. It then iterates that context
 * until the answer comes or the portal or bus goes. When an answers file is named in the
 * environment, a scripted dialog replaces both.
 */
#include "platform/desktop/FileDialog.h"

#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace platform {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr int kCallTimeoutMs = 10000;

// Numbers each portal request so that tokens, and with them request paths, differ within the
// process; atomic for calls from several threads.
std::atomic<int> g_requestCounter{0};

// The portal's reply to one request: the response code and the chosen URIs.
struct PortalAnswer {
    bool done = false;
    bool lost = false; // the bus or the portal went away meanwhile
    // Keeps its initial non-zero value unless a Response arrives; only 0 counts as a choice.
    guint32 response = 2;
    // Only the first URI of the answer is kept.
    std::string uri;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data)
{
    auto* answer = static_cast<PortalAnswer*>(data);
    GVariant* results = nullptr;
    // The '@' form hands back a reference to the results dictionary, released below.
    // g_variant_get_strv copies only the pointer array, so only that array is freed.
    g_variant_get(parameters, "(u@a{sv})", &answer->response, &results);
    if (GVariant* uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** list = g_variant_get_strv(uris, &count);
        if (count > 0)
            answer->uri = list[0];
        g_free(list);
        g_variant_unref(uris);
    }
    g_variant_unref(results);
    answer->done = true;
}

void OnPortalOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data)
{
    const gchar *name, *oldOwner, *newOwner;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // The subscription is filtered to the portal's name, and an empty new owner means the portal
    // left the bus.
    if (!*newOwner)
        static_cast<PortalAnswer*>(data)->lost = true;
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    static_cast<PortalAnswer*>(data)->lost = true;
}

GVariant* FilterVariant(const FileDialogRequest& request)
{
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    // Builds one named filter holding the single pattern, in the portal's filter format.
    g_variant_builder_add(&patterns, "(us)", 0u, request.pattern.c_str());
    return g_variant_new("(s@a(us))", request.filterName.c_str(), g_variant_builder_end(&patterns));
}

GVariant* PortalOptions(const FileDialogRequest& request, const std::string& token)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (!request.pattern.empty()) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        // Adding a value to a builder consumes the floating value, so each use needs its own;
        // FilterVariant is called again for current_filter.
        g_variant_builder_add_value(&filters, FilterVariant(request));
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        g_variant_builder_add(&options, "{sv}", "current_filter", FilterVariant(request));
    }
    // A suggested name is offered only when saving.
    if (request.save && !request.suggestedName.empty())
        g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.suggestedName.c_str()));
    return g_variant_builder_end(&options);
}

// The request object the portal will answer on: .../request/<our unique name without ':',
// dots as '_'>/<token>. Known before the call, so no answer can come before we listen.
std::string RequestPath(GDBusConnection* bus, const std::string& token)
{
    // Example: the unique name ":1.42" gives "1_42", so the path ends in /request/1_42/ followed
    // by the token.
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender[0] == ':')
        sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

FileDialogResult FromUri(const std::string& uri)
{
    FileDialogResult result;
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    // A URI that GLib cannot map to a local file name leaves the result as constructed.
    if (!path)
        return result; // not a local file: nothing we can read or write
    result.outcome = FileDialogResult::Outcome::Chosen;
    result.path = path;
    g_free(path);
    return result;
}

FileDialogResult AskPortal(GMainContext* context, const FileDialogRequest& request)
{
    FileDialogResult unavailable{FileDialogResult::Outcome::Unavailable, {}};
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return unavailable;
    }
    // A private connection, created while Run's context is the thread default, so its signal
    // callbacks dispatch only there.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus) {
        g_clear_error(&error);
        return unavailable;
    }
    // Losing the bus must not end the process; OnClosed records the loss instead.
    g_dbus_connection_set_exit_on_close(bus, FALSE);

    PortalAnswer answer;
    const std::string token = "keystead" + std::to_string(++g_requestCounter);
    std::string requestPath = RequestPath(bus, token);
    // Subscribed before the call, on the path the portal is expected to use, so a Response sent
    // right after the call cannot be missed.
    guint responseSub = g_dbus_connection_signal_subscribe(bus, kPortalName, "org.freedesktop.portal.Request",
                                                           "Response", requestPath.c_str(), nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &answer, nullptr);
    const guint ownerSub = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus", kPortalName,
        G_DBUS_SIGNAL_FLAGS_NONE, OnPortalOwnerChanged, &answer, nullptr);
    const gulong closedHandler = g_signal_connect(bus, "closed", G_CALLBACK(OnClosed), &answer);

    // Only the request itself is bound by kCallTimeoutMs. The wait for the user's choice below has
    // no limit besides the portal or the bus going away.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPortalName, kPortalPath, "org.freedesktop.portal.FileChooser", request.save ? "SaveFile" : "OpenFile",
        g_variant_new("(ss@a{sv})", request.parentWindow.c_str(), request.title.c_str(), PortalOptions(request, token)),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    FileDialogResult result = unavailable;
    if (reply) {
        const gchar* handle = nullptr;
        g_variant_get(reply, "(&o)", &handle);
        if (handle && requestPath != handle) {
            // A portal older than handle_token answers on a path of its own choosing.
            g_dbus_connection_signal_unsubscribe(bus, responseSub);
            requestPath = handle;
            responseSub = g_dbus_connection_signal_subscribe(bus, kPortalName, "org.freedesktop.portal.Request",
                                                             "Response", requestPath.c_str(), nullptr,
                                                             G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &answer, nullptr);
        }
        g_variant_unref(reply);
        // Blocks on the private context until OnResponse, OnPortalOwnerChanged or OnClosed ends
        // the wait by setting done or lost.
        while (!answer.done && !answer.lost)
            g_main_context_iteration(context, TRUE);
        // Lost without an answer leaves the result Unavailable, so the next dialog is tried; a
        // non-zero response is taken as a cancel.
        if (answer.done) {
            if (answer.response == 0)
                result = FromUri(answer.uri);
            else
                result.outcome = FileDialogResult::Outcome::Cancelled;
        }
    } else {
        g_clear_error(&error);
    }
    // Every callback holds a pointer to `answer` on this stack, so all of them are disconnected
    // before the connection is closed and the function returns.
    g_signal_handler_disconnect(bus, closedHandler);
    g_dbus_connection_signal_unsubscribe(bus, responseSub);
    g_dbus_connection_signal_unsubscribe(bus, ownerSub);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return result;
}

std::string TrimLineEnd(std::string text)
{
    // Strips the line end that follows zenity's output, including a CR before the newline.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

FileDialogResult PortalFileDialog::Run(const FileDialogRequest& request)
{
    // Signals of our connection are delivered to this context only, which we iterate until the
    // portal has answered: the caller's own loop sees nothing of it.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    FileDialogResult result = AskPortal(context, request);
    // Dispatches whatever is still pending on the private context before it is popped and dropped.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}

FileDialogResult ZenityFileDialog::Run(const FileDialogRequest& request)
{
    // m_program is looked up on PATH, and the filter is passed as "Name | pattern".
    std::vector<std::string> args{m_program, "--file-selection", "--title=" + request.title};
    if (!request.pattern.empty())
        args.push_back("--file-filter=" + request.filterName + " | " + request.pattern);
    if (request.save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        if (!request.suggestedName.empty())
            args.push_back("--filename=" + request.suggestedName);
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // Waits for zenity to exit, capturing its standard output and discarding its errors. If it
    // cannot be started at all, for example when it is not installed, the result is Unavailable.
    const gboolean started = g_spawn_sync(nullptr, argv.data(), nullptr,
                                          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                                          nullptr, nullptr, &out, nullptr, &status, &error);
    FileDialogResult result{FileDialogResult::Outcome::Unavailable, {}};
    if (!started) {
        g_clear_error(&error);
        return result;
    }
    const std::string chosen = TrimLineEnd(out ? out : "");
    g_free(out);
    // A success status with a path gives Chosen and exit code 1 gives Cancelled. Anything else
    // gives Unavailable, including success with empty output.
    if (g_spawn_check_wait_status(status, nullptr) && !chosen.empty()) {
        result.outcome = FileDialogResult::Outcome::Chosen;
        result.path = chosen;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        result.outcome = FileDialogResult::Outcome::Cancelled; // the user's cancel; other codes: zenity could not ask
    }
    return result;
}

ScriptedFileDialog::ScriptedFileDialog(std::string answersPath, std::string logPath)
    : m_answersPath(std::move(answersPath)), m_logPath(std::move(logPath))
{
}

FileDialogResult ScriptedFileDialog::Run(const FileDialogRequest& request)
{
    // When a log is named, each request is appended to it as mode, filter name, pattern and
    // suggested name.
    if (!m_logPath.empty()) {
        std::ofstream log(m_logPath, std::ios::app);
        log << (request.save ? "save" : "open") << ' ' << request.filterName << ' ' << request.pattern << ' '
            << request.suggestedName << '\n';
    }
    std::ifstream answers(m_answersPath);
    std::string line;
    // Running out of lines gives Unavailable and leaves m_next where it was.
    for (size_t i = 0; i <= m_next; ++i)
        if (!std::getline(answers, line))
            return {FileDialogResult::Outcome::Unavailable, {}};
    ++m_next;
    line = TrimLineEnd(line);
    if (line == "cancel")
        return {FileDialogResult::Outcome::Cancelled, {}};
    // Any other line, even an empty one, is taken as the chosen path.
    return {FileDialogResult::Outcome::Chosen, line};
}

FileDialogResult FirstAvailableFileDialog::Run(const FileDialogRequest& request)
{
    for (auto& way : m_ways) {
        FileDialogResult result = way->Run(request);
        if (result.outcome != FileDialogResult::Outcome::Unavailable)
            return result;
    }
    return {FileDialogResult::Outcome::Unavailable, {}};
}

std::unique_ptr<FileDialog> MakeDesktopFileDialog()
{
    // A non-empty answers variable switches to the scripted dialog alone; the log variable is
    // optional.
    if (const char* answers = std::getenv("KEYSTEAD_FILE_DIALOG_ANSWERS"); answers && *answers) {
        const char* log = std::getenv("KEYSTEAD_FILE_DIALOG_LOG");
        return std::make_unique<ScriptedFileDialog>(answers, log ? log : "");
    }
    std::vector<std::unique_ptr<FileDialog>> ways;
    // The portal goes first, and zenity is the fallback.
    ways.push_back(std::make_unique<PortalFileDialog>());
    ways.push_back(std::make_unique<ZenityFileDialog>());
    return std::make_unique<FirstAvailableFileDialog>(std::move(ways));
}

} // namespace platform
