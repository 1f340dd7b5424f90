/*
 * Tests the ways the desktop file dialog can be answered: a file chooser portal served by
 * FakePortal on a private session bus, a shell script run in place of zenity, answers read from a
 * file, and a chain that moves on from a way that is unavailable. Each test checks the three
 * outcomes (Chosen, Cancelled, Unavailable) and what the request passed on. FakePortal writes what
 * it was asked into its own members while the service handles the call, and the test reads them
 * after Run returns.
 */
#include "platform/desktop/FileDialog.h"

#include "SessionBus.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using platform::FileDialogRequest;
using platform::FileDialogResult;
using Outcome = platform::FileDialogResult::Outcome;

namespace {

// Introspection for the two FileChooser methods the fake serves: parent window and title strings
// plus an options dictionary come in, and a request object path goes out.
constexpr const char* kChooserXml = R"(<node><interface name="org.freedesktop.portal.FileChooser">
  <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface></node>)";

// A file chooser portal that answers every request at once with `response` and `uri`, and keeps
// what it was asked.
struct FakePortal {
    guint32 response = 0;
    std::string uri;
    std::string method, title, filterName, pattern, currentName;

    testbus::ThreadService::Handler Handler()
    {
        // Records the call, replies with the request path, then emits Response on that path to the
        // caller. The reply is sent before the signal on the same connection, so they arrive in
        // that order.
        return [this](GDBusConnection* bus, const std::string& name, GVariant* parameters, GDBusMethodInvocation* invocation) {
            method = name;
            const gchar *parent, *t;
            GVariant* options = nullptr;
            g_variant_get(parameters, "(&s&s@a{sv})", &parent, &t, &options);
            title = t;
            // When the options carry no handle_token, "t" is used for the request path.
            const gchar* token = "t";
            g_variant_lookup(options, "handle_token", "&s", &token);
            const gchar* current = "";
            if (g_variant_lookup(options, "current_name", "&s", &current))
                currentName = current;
            // Only the first filter and its first pattern are recorded. Each GVariant taken out
            // here is a new reference and is unreffed before leaving the block.
            if (GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
                GVariant* first = g_variant_get_child_value(filters, 0);
                const gchar* fname = nullptr;
                GVariant* patterns = nullptr;
                g_variant_get(first, "(&s@a(us))", &fname, &patterns);
                filterName = fname;
                guint32 kind = 0;
                const gchar* glob = nullptr;
                g_variant_get_child(patterns, 0, "(u&s)", &kind, &glob);
                pattern = glob;
                g_variant_unref(patterns);
                g_variant_unref(first);
                g_variant_unref(filters);
            }
            g_variant_unref(options);
            // The + 1 skips the leading ':' of the unique name, and dots become underscores:
            // sender ":1.42" with token "t" gives .../request/1_42/t.
            std::string sender = g_dbus_method_invocation_get_sender(invocation) + 1;
            for (char& c : sender)
                if (c == '.')
                    c = '_';
            const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
            const gchar* uris[] = {uri.c_str(), nullptr};
            // With an empty uri the results carry no "uris" entry.
            if (!uri.empty())
                g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
            g_dbus_connection_emit_signal(bus, g_dbus_method_invocation_get_sender(invocation), handle.c_str(),
                                          "org.freedesktop.portal.Request", "Response",
                                          g_variant_new("(u@a{sv})", response, g_variant_builder_end(&results)), nullptr);
        };
    }
};

// A save request titled "Export" with one filter, a suggested name of "Gaming.xml", and an empty
// last field.
FileDialogRequest ProfileExport()
{
    return {true, "Export", "Profile (*.xml)", "*.xml", "Gaming.xml", ""};
}

} // namespace

TEST(FileDialog, PortalChoosesCancelsAndIsSkippedWhenAbsent)
{
    testbus::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    platform::PortalFileDialog portal;
    // With no owner of the portal name on the bus, Run reports Unavailable rather than Cancelled.
    EXPECT_EQ(portal.Run(ProfileExport()).outcome, Outcome::Unavailable); // nobody serves the portal yet

    FakePortal fake;
    fake.uri = "file:///home/user/My%20Profiles/Gaming.xml";
    {
        testbus::ThreadService service(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                       kChooserXml, fake.Handler());
        const FileDialogResult chosen = portal.Run(ProfileExport());
        EXPECT_EQ(chosen.outcome, Outcome::Chosen);
        // The %20 in the file URI is decoded to a space in the returned path.
        EXPECT_EQ(chosen.path, "/home/user/My Profiles/Gaming.xml");
        EXPECT_EQ(fake.method, "SaveFile");
        EXPECT_EQ(fake.title, "Export");
        EXPECT_EQ(fake.filterName, "Profile (*.xml)");
        EXPECT_EQ(fake.pattern, "*.xml");
        EXPECT_EQ(fake.currentName, "Gaming.xml");

        fake.response = 1; // the user cancelled
        EXPECT_EQ(portal.Run({false, "Import", "Custom Key (*.xml)", "*.xml", "", ""}).outcome, Outcome::Cancelled);
        EXPECT_EQ(fake.method, "OpenFile");

        fake.response = 0;
        fake.uri = "https://example.com/remote.xml"; // not a local file
        EXPECT_EQ(portal.Run(ProfileExport()).outcome, Outcome::Cancelled);
    }
}

TEST(FileDialog, ZenityAnswersAndCancelsAndIsSkippedWhenMissing)
{
    testenv::TempFolder dir;
    const std::string zenity = dir / "zenity";
    const std::string args = dir / "args";
    // Records its arguments; the answer comes from $FAKE_ZENITY_ANSWER, the exit code from $FAKE_ZENITY_CODE.
    testenv::WriteFile(zenity, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args +
                                   "'\nprintf '%s\\n' \"$FAKE_ZENITY_ANSWER\"\nexit \"$FAKE_ZENITY_CODE\"\n");
    // owner_all makes the script executable for the user, which it needs in order to be run as
    // zenity.
    std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
    platform::ZenityFileDialog dialog(zenity);

    {
        testenv::ScopedEnv answer("FAKE_ZENITY_ANSWER", std::string("/tmp/out put.xml"));
        testenv::ScopedEnv code("FAKE_ZENITY_CODE", std::string("0"));
        const FileDialogResult chosen = dialog.Run(ProfileExport());
        EXPECT_EQ(chosen.outcome, Outcome::Chosen);
        EXPECT_EQ(chosen.path, "/tmp/out put.xml");
        // The script writes each argument on its own line. A save adds --save and
        // --confirm-overwrite, and the suggested name is passed as --filename.
        EXPECT_EQ(testenv::ReadFile(args).value_or(""),
                  "--file-selection\n--title=Export\n--file-filter=Profile (*.xml) | *.xml\n--save\n"
                  "--confirm-overwrite\n--filename=Gaming.xml\n");
    }
    {
        testenv::ScopedEnv answer("FAKE_ZENITY_ANSWER", std::string(""));
        testenv::ScopedEnv code("FAKE_ZENITY_CODE", std::string("1"));
        // Exit code 1 with no answer gives Cancelled.
        EXPECT_EQ(dialog.Run(ProfileExport()).outcome, Outcome::Cancelled);
    }
    {
        // zenity that cannot ask (no display) is not the user's cancel.
        testenv::ScopedEnv answer("FAKE_ZENITY_ANSWER", std::string(""));
        testenv::ScopedEnv code("FAKE_ZENITY_CODE", std::string("255"));
        // Exit code 255 gives Unavailable, so a chain can try another way.
        EXPECT_EQ(dialog.Run(ProfileExport()).outcome, Outcome::Unavailable);
    }
    // A path with no program behind it gives Unavailable.
    EXPECT_EQ(platform::ZenityFileDialog(dir / "no-such-zenity").Run(ProfileExport()).outcome, Outcome::Unavailable);
}

TEST(FileDialog, ScriptedAnswersInOrderAndLogsEveryRequest)
{
    testenv::TempFolder dir;
    // The answers are used in order: a path gives Chosen, "cancel" gives Cancelled, and once they
    // run out the result is Unavailable.
    testenv::WriteFile(dir / "answers", "/tmp/a.xml\ncancel\n");
    testenv::ScopedEnv answers("KEYSTEAD_FILE_DIALOG_ANSWERS", dir / "answers");
    testenv::ScopedEnv log("KEYSTEAD_FILE_DIALOG_LOG", dir / "log");
    // With KEYSTEAD_FILE_DIALOG_ANSWERS set, the dialog returned here answers from that file and
    // logs to the file named by KEYSTEAD_FILE_DIALOG_LOG.
    auto dialog = platform::MakeDesktopFileDialog();
    const FileDialogResult first = dialog->Run(ProfileExport());
    EXPECT_EQ(first.outcome, Outcome::Chosen);
    EXPECT_EQ(first.path, "/tmp/a.xml");
    EXPECT_EQ(dialog->Run({false, "Import", "Macros (*.xml)", "*.xml", "", ""}).outcome, Outcome::Cancelled);
    EXPECT_EQ(dialog->Run(ProfileExport()).outcome, Outcome::Unavailable); // no answers left
    // Each request is logged as kind, filter name, pattern and suggested name, including the third
    // request that got no answer. The open line ends in a space because its suggested name is
    // empty.
    EXPECT_EQ(testenv::ReadFile(dir / "log").value_or(""),
              "save Profile (*.xml) *.xml Gaming.xml\nopen Macros (*.xml) *.xml \nsave Profile (*.xml) *.xml Gaming.xml\n");
}

TEST(FileDialog, FallsBackToTheNextWayWhenOneIsUnavailable)
{
    testenv::TempFolder dir;
    testenv::WriteFile(dir / "answers", "/tmp/b.xml\n");
    std::vector<std::unique_ptr<platform::FileDialog>> ways;
    // The missing zenity comes first and reports Unavailable, so the chain must fall through to
    // the scripted answers to get /tmp/b.xml.
    ways.push_back(std::make_unique<platform::ZenityFileDialog>(dir / "missing"));
    ways.push_back(std::make_unique<platform::ScriptedFileDialog>(dir / "answers", ""));
    platform::FirstAvailableFileDialog dialog(std::move(ways));
    const FileDialogResult result = dialog.Run(ProfileExport());
    EXPECT_EQ(result.outcome, Outcome::Chosen);
    EXPECT_EQ(result.path, "/tmp/b.xml");
}
