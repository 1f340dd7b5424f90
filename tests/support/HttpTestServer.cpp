/*
 * Runs the fixture web server http_server.py under python3 as a child process and learns its port
 * from the first line the server writes to its standard output, read through a pipe. The
 * constructor blocks until that line arrives, the output closes or a wait of 10 s passes; the
 * destructor ends the child. Base() builds the URL from the port and the scheme, and
 * MakeSelfSignedCertificate supplies the files that switch the server to https.
 */
#include "support/HttpTestServer.h"

#include "support/ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace testenv {

// The servers are on loopback; a proxy from the environment must not come between.
const bool kProxiesCleared = [] {
    // Runs while the program's statics are initialised, so every request made by any test in the
    // program skips these proxy variables.
    for (const char* name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        unsetenv(name);
    return true;
}();

TestServer::TestServer(const std::string& root, const std::string& cert, const std::string& key)
    : m_tls(!cert.empty())
{
    int fds[2];
    // On failure m_pid stays -1 and m_port stays 0, so Running() reports false. With O_CLOEXEC,
    // after close(fds[1]) below only the child's standard output holds the write end, so read
    // returns 0 once the child exits.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv { "python3", std::string(KEYSTEAD_FIXTURES_DIR) + "/http_server.py", "--root", root };
    if (m_tls)
        argv.insert(argv.end(), { "--cert", cert, "--key", key });
    m_pid = SpawnChild(argv, fds[1], false);
    close(fds[1]);
    std::string line;
    pollfd p { fds[0], POLLIN, 0 };
    // Stops at the first newline, at end of output, on a read error, or when poll sees no data for
    // 10 s.
    while (m_pid > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buffer[64];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // atoi stops at the first non-digit: "8123\n" gives 8123, and an empty line gives 0, which
    // leaves Running() false.
    m_port = std::atoi(line.c_str());
}

TestServer::~TestServer()
{
    if (m_pid > 0) {
        // The child is reaped after SIGTERM, so no zombie outlives the test.
        kill(m_pid, SIGTERM);
        WaitForExit(m_pid);
    }
}

std::wstring TestServer::Base() const
{
    return (m_tls ? L"https://127.0.0.1:" : L"http://127.0.0.1:") + std::to_wstring(m_port);
}

bool MakeSelfSignedCertificate(const std::string& folder, std::string& cert, std::string& key)
{
    cert = folder + "/cert.pem";
    key = folder + "/key.pem";
    return RunQuietly({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1" })
        == 0;
}

} // namespace testenv
