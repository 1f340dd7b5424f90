#pragma once
// The loopback web server of tests/fixtures/http_server.py, serving a folder for the duration
// of a test.
#include <string>
#include <sys/types.h>

namespace testenv {

class TestServer {
public:
    // With a certificate and key it speaks https.
    explicit TestServer(const std::string& root, const std::string& cert = {}, const std::string& key = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    bool Running() const { return m_port > 0; }
    // "http://127.0.0.1:<port>" (or https), no trailing slash.
    std::wstring Base() const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    bool m_tls = false;
};

// Makes a self-signed certificate for 127.0.0.1 with openssl; false when that fails.
bool MakeSelfSignedCertificate(const std::string& folder, std::string& cert, std::string& key);

} // namespace testenv
