#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A certificate authority and a server certificate it signed, made in memory for TLS tests.
struct TestCertificates
{
    std::vector<uint8_t> authorityDer;
    std::vector<uint8_t> serverDer;
    std::string serverKeyPem;
    std::string authorityKeyPem;
};
// The server certificate names `hostName`; both are valid from 2020 to 2099.
TestCertificates MakeTestCertificates(const char* hostName);
// Another server certificate of the same authority, for `hostName`, valid between the two
// times ("YYYYMMDDhhmmss").
TestCertificates MakeTestLeaf(const TestCertificates& authority, const char* hostName, const char* notBefore, const char* notAfter);
// A server certificate that signs itself (its own authority).
TestCertificates MakeSelfSignedTestCertificates(const char* hostName);
// The PEM key as an encrypted PKCS#8 key (PBES2: PBKDF2 with HMAC-SHA1, 3DES-CBC), DER.
std::vector<uint8_t> MakeEncryptedTestKeyDer(const std::string& keyPem, const char* password);

struct sockaddr_storage;
// A host resolver for URL connections that knows no network: "vorel.test", "other.test" and
// "127.0.0.1" are this machine, every other name is unknown.
bool ResolveLoopbackTestHosts(const std::string& host, int32_t port, std::vector<sockaddr_storage>& addresses);

// An HTTP/1.1 server on 127.0.0.1 at an ephemeral port, for connection tests: it serves one
// connection at a time on its own thread, reading the request (a fixed-length or chunked body)
// and sending what the handler answers, then closing. Every wait is bounded, so a broken client
// cannot hang a test.
class LoopbackServer
{
public:
    struct Request
    {
        std::string requestLine;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::vector<size_t> chunkSizes;  // of a chunked body, in order

        // The first header of the name (compared ignoring case); empty when absent.
        std::string Header(const char* name) const;
    };
    typedef std::function<std::string(const Request&)> Handler;

    // With certificates, it speaks TLS.
    explicit LoopbackServer(Handler handler, const TestCertificates* certificates = nullptr);
    ~LoopbackServer();

    // Ends the serving thread and waits for it: a connection being served is finished first
    // (within its bounded waits), later ones are refused. What was received stays readable.
    void Stop();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return m_Port; }
    // "http://127.0.0.1:PORT" followed by the path (https with certificates).
    std::string Url(const char* path) const;
    std::vector<Request> Requests() const;
    int32_t Connections() const { return m_Connections; }

private:
    void Serve();
    void ServeConnection(int socket);

    Handler m_Handler;
    const TestCertificates* m_Certificates;
    int m_Listener = -1;
    int m_Wake = -1;
    uint16_t m_Port = 0;
    std::atomic<int32_t> m_Connections { 0 };
    mutable std::mutex m_Mutex;
    std::vector<Request> m_Requests;
    std::thread m_Thread;
};
