/*
 * Drives the HTTP client against a local test server: text downloads with their redirect and size
 * rules, file downloads with their progress posts, cancelling, size and speed limits, and HTTPS
 * certificate checks. One server and its served folder live for the whole HttpClientTest suite,
 * while each test gets a fresh output folder. HttpsTest instead starts an HTTPS and a plain HTTP
 * server over one folder for every test. Progress arrives through a recording window that keeps
 * each posted value and can call back into the client mid-transfer.
 */
#include "TestSupport.h"

#include "platform/net/HttpClient.h"
#include "platform/text/TextCodec.h"
#include "platform/instance/WindowPoster.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace updatetest;
using platform::HttpClient;

namespace {

// Receives the client's progress posts: every post must carry the same message number and a zero
// wParam, and lParam is the value recorded.
class RecordingWindow : public platform::WindowPoster {
public:
    void Post(unsigned message, uintptr_t wParam, intptr_t lParam) override
    {
        EXPECT_EQ(message, 1690u);
        EXPECT_EQ(wParam, 0u);
        values.push_back(static_cast<int>(lParam));
        if (onPost)
            onPost(static_cast<int>(lParam));
    }
    std::vector<int> values;
    // Runs after the value is recorded, so a test can cancel or stop the client from inside the
    // transfer at a chosen progress value.
    std::function<void(int)> onPost;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Created once for the suite, so files written through Served stay visible to later tests.
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<TempFolder>();
        s_server = std::make_unique<TestServer>(s_root->Path());
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_root.reset();
    }
    // Asserting here stops each test before it talks to a server that never started.
    void SetUp() override { ASSERT_TRUE(s_server->Running()); }

    static std::wstring Url(const std::string& path) { return s_server->Base() + platform::FromUtf8(path); }
    static std::string Served(const std::string& name) { return s_root->Path() + "/" + name; }
    std::string Target() const { return m_out.Path() + "/download.bin"; }
    std::wstring WTarget() const { return platform::FromUtf8(Target()); }

    static std::unique_ptr<TempFolder> s_root;
    static std::unique_ptr<TestServer> s_server;
    TempFolder m_out;
};

std::unique_ptr<TempFolder> HttpClientTest::s_root;
std::unique_ptr<TestServer> HttpClientTest::s_server;

// Deterministic bytes cycling through lowercase letters: index 0 is 'a', 1 is 'h', and 4 is 'c'
// because 28 mod 26 is 2.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    return bytes;
}

} // namespace

TEST_F(HttpClientTest, DownloadTextResults)
{
    WriteFile(Served("utf8.txt"), "Ver \xC3\xA9");
    const std::string agent = "/agent";
    struct Case {
        std::wstring address;
        int result;
        std::wstring text;
    };
    // The rows fix the redirect limit at ten hops and a redirect body limit between 60000 and
    // 70000 bytes, and they reject redirects to non-web schemes.
    const Case cases[] = {
        { Url(agent), HttpClient::kDone, L"IIC2.0/PC 5.5.0000" },
        { Url("/utf8.txt"), HttpClient::kDone, L"Ver \u00e9" },
        { Url("/redirect?to=") + Url(agent), HttpClient::kDone, L"IIC2.0/PC 5.5.0000" },
        { Url("/missing.txt"), HttpClient::kFailed, L"untouched" },         // an error page is no text
        { Url("/endless"), HttpClient::kFailed, L"untouched" },             // over the text cap
        { L"file:///etc/hostname", HttpClient::kFailed, L"untouched" },      // not a web address
        { Url("/redirect?to=file:///etc/hostname"), HttpClient::kFailed, L"untouched" },
        { Url("/redirect?to=ftp://127.0.0.1/x"), HttpClient::kFailed, L"untouched" },
        { Url("/hops?n=10"), HttpClient::kDone, L"arrived" },                // as many redirects as allowed
        { Url("/hops?n=11"), HttpClient::kFailed, L"untouched" },            // one more
        { Url("/redirect?body=60000&to=") + Url(agent), HttpClient::kDone, L"IIC2.0/PC 5.5.0000" },
        { Url("/redirect?body=70000&to=") + Url(agent), HttpClient::kFailed, L"untouched" },  // redirect body cap
        { L"http://127.0.0.1:1/version", HttpClient::kFailed, L"untouched" },  // nobody listens
    };
    for (const Case& c : cases) {
        HttpClient client;
        // Starting from a marker shows that a failing download leaves the caller's text unchanged.
        std::wstring text = L"untouched";
        EXPECT_EQ(client.DownloadText(c.address, text), c.result) << c.address;
        EXPECT_EQ(text, c.text) << c.address;
    }
}

TEST_F(HttpClientTest, ProgressFollowsBlocksOfTheAnnouncedLength)
{
    struct Case {
        std::string path;
        size_t size;
        std::vector<int> progress;
    };
    // Every download first posts 0, 2, 8 and 10, and the remaining 90 points are split over the
    // blocks the announced length needs.
    const std::vector<int> head { 0, 2, 8, 10 };
    auto with = [&](std::vector<int> tail) {
        std::vector<int> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Since 30720 bytes are exactly three blocks, a block is 10240 bytes and the steps are 30.
    // 56000 bytes need five full blocks and a sixth short one, yet the expected steps of 18 stop
    // at a single 100. Without an announced length, progress jumps from 10 straight to 100.
    const Case cases[] = {
        { "/empty.bin", 0, with({ 100 }) },
        { "/small.bin", 5000, with({ 100 }) },                        // less than one block expected
        { "/three.bin", 30720, with({ 40, 70, 100 }) },               // exactly three blocks
        { "/five.bin", 56000, with({ 28, 46, 64, 82, 100 }) },        // five blocks and a short read, never past 100
        { "/nolength/five.bin", 56000, with({ 100 }) },               // no length announced
    };
    for (const Case& c : cases) {
        const std::string body = Pattern(c.size);
        // Serves under the last path segment, so /nolength/five.bin and /five.bin both name
        // five.bin in the served folder.
        WriteFile(Served(c.path.substr(c.path.rfind('/') + 1)), body);
        // A stale target file shows that the download replaces an earlier result rather than
        // appending to it.
        WriteFile(Target(), "stale contents of an earlier download");
        RecordingWindow window;
        HttpClient client;
        EXPECT_EQ(client.DownloadToFile(Url(c.path), WTarget(), &window), HttpClient::kDone) << c.path;
        EXPECT_EQ(window.values, c.progress) << c.path;
        EXPECT_EQ(ReadFile(Target()), body) << c.path;
    }
}

TEST_F(HttpClientTest, ClearingTheContinueFlagStopsAfterTheBlockAndLeavesNoFile)
{
    WriteFile(Served("cancel.bin"), Pattern(56000));
    HttpClient client;
    RecordingWindow window;
    // Cancelling on the first post above 10 lets that block finish, so 28 is the last value, and
    // the partial file must be gone.
    window.onPost = [&](int value) {
        if (value > 10)
            client.Cancel();
    };
    EXPECT_EQ(client.DownloadToFile(Url("/cancel.bin"), WTarget(), &window), HttpClient::kCancelled);
    EXPECT_EQ(window.values, (std::vector<int> { 0, 2, 8, 10, 28 }));
    EXPECT_FALSE(Exists(Target()));

    // The next download sets the flag again.
    EXPECT_EQ(client.DownloadToFile(Url("/cancel.bin"), WTarget(), nullptr), HttpClient::kDone);
}

TEST_F(HttpClientTest, BrokenOffOversizedAndStalledTransfersLeaveNoFile)
{
    WriteFile(Served("big.bin"), Pattern(300000));
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        { "/endless", "endless body passes the size cap" },
        { "/big.bin", "announced length over the size cap" },
        { "/nolength/big.bin", "unannounced body over the size cap" },
        { "/short", "connection closed before the announced length" },
        { "/missing.bin", "error status" },
    };
    for (const Case& c : cases) {
        HttpClient client;
        // A 200000-byte cap below the 300000-byte big.bin, and a short stall timeout, keep rows
        // such as the short or endless bodies from running long.
        client.Options().maxFileBytes = 200000;
        client.Options().stallTimeout = std::chrono::milliseconds(300);
        EXPECT_EQ(client.DownloadToFile(Url(c.path), WTarget(), nullptr), HttpClient::kFailed) << c.why;
        EXPECT_FALSE(Exists(Target())) << c.why;
    }
}

TEST_F(HttpClientTest, StalledDrippingAndOverdueTransfersAreGivenUp)
{
    // Each answer would complete after a few seconds: without the limit under test the
    // transfer succeeds and the row fails.
    struct Case {
        const char* why;
        std::string path;
        bool text;
        std::function<void(platform::HttpOptions&)> limit;
    };
    const Case cases[] = {
        { "no byte for longer than the stall timeout", "/stall?ms=4000", false,
          [](platform::HttpOptions& o) { o.stallTimeout = std::chrono::milliseconds(300); } },
        { "a drip below the minimum speed", "/drip?every=20&bytes=200", false,
          [](platform::HttpOptions& o) {
              o.minSpeed = 1000;
              o.minSpeedWindow = std::chrono::milliseconds(500);
          } },
        { "a version text past its deadline", "/drip?every=20&bytes=200", true,
          [](platform::HttpOptions& o) { o.textDeadline = std::chrono::milliseconds(500); } },
    };
    for (const Case& c : cases) {
        HttpClient client;
        c.limit(client.Options());
        std::wstring text = L"untouched";
        // Text rows go through DownloadText and the others through DownloadToFile, and every row
        // checks both the text and the target.
        const int result = c.text ? client.DownloadText(Url(c.path), text) : client.DownloadToFile(Url(c.path), WTarget(), nullptr);
        EXPECT_EQ(result, HttpClient::kFailed) << c.why;
        EXPECT_EQ(text, L"untouched") << c.why;
        EXPECT_FALSE(Exists(Target())) << c.why;
    }
}

TEST_F(HttpClientTest, StoppedForGoodEndsTheRunningTransferAndEveryLaterOne)
{
    HttpClient client;
    RecordingWindow window;
    // Stops at 10, the last fixed progress value, while /stall?ms=20000 is still under way. The
    // later text download must fail too, because this stop lasts, unlike Cancel.
    window.onPost = [&](int value) {
        if (value == 10)
            client.StopForGood();
    };
    EXPECT_EQ(client.DownloadToFile(Url("/stall?ms=20000"), WTarget(), &window), HttpClient::kFailed);
    EXPECT_FALSE(Exists(Target()));
    std::wstring text;
    EXPECT_EQ(client.DownloadText(Url("/agent"), text), HttpClient::kFailed);
}

class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The certificate and key go into the per-test folder, which both servers also serve.
        ASSERT_TRUE(MakeSelfSignedCertificate(m_dir.Path(), m_cert, m_key));
        m_https = std::make_unique<TestServer>(m_dir.Path(), m_cert, m_key);
        m_http = std::make_unique<TestServer>(m_dir.Path());
        ASSERT_TRUE(m_https->Running() && m_http->Running());
    }

    TempFolder m_dir;
    std::string m_cert;
    std::string m_key;
    std::unique_ptr<TestServer> m_https;
    std::unique_ptr<TestServer> m_http;
};

std::wstring ByName(std::wstring address)
{
    const size_t at = address.find(L"127.0.0.1");
    return address.replace(at, 9, L"localhost");
}

TEST_F(HttpsTest, CertificatesAreVerifiedAndRedirectsNeverLeaveHttps)
{
    const std::wstring agent = L"IIC2.0/PC 5.5.0000";
    struct Case {
        std::wstring address;
        bool trustCertificate;
        int result;
        const char* why;
    };
    const Case cases[] = {
        { m_https->Base() + L"/agent", false, HttpClient::kFailed, "self-signed certificate" },
        { m_https->Base() + L"/agent", true, HttpClient::kDone, "trusted certificate" },
        { m_https->Base() + L"/redirect?to=" + m_https->Base() + L"/agent", true, HttpClient::kDone, "https to https" },
        { m_https->Base() + L"/redirect?to=" + m_http->Base() + L"/agent", true, HttpClient::kFailed, "https down to http" },
        { m_http->Base() + L"/redirect?to=" + m_https->Base() + L"/agent", true, HttpClient::kDone, "http up to https" },
        // The certificate names 127.0.0.1 only; localhost reaches the same server.
        { ByName(m_http->Base()) + L"/agent", false, HttpClient::kDone, "localhost reaches the servers" },
        { ByName(m_https->Base()) + L"/agent", true, HttpClient::kFailed, "certificate for another host name" },
    };
    for (const Case& c : cases) {
        HttpClient client;
        if (c.trustCertificate)
            client.Options().caFile = m_cert;
        std::wstring text;
        EXPECT_EQ(client.DownloadText(c.address, text), c.result) << c.why;
        // Failures leave the text empty here, since it starts empty.
        EXPECT_EQ(text, c.result == HttpClient::kDone ? agent : L"") << c.why;
    }
}
