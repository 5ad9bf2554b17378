#pragma once

#include <atomic>
#include <cstdint>

// Judges a server's certificate for a request. Reference counted like the other handlers. The
// system has no concrete handler of its own; requests treat it as an optional reference.
class CertificateHandler
{
public:
    CertificateHandler() = default;
    virtual ~CertificateHandler() = default;

    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;

    // The server's chain (a reference of the TLS interface, whose first certificate is the leaf);
    // nonzero accepts the server.
    virtual int32_t ValidateCertificate(uint64_t chainReference) = 0;

    void Retain() { m_RefCount.fetch_add(1); }
    // The handler may be gone when this returns.
    void Release();

private:
    std::atomic<int32_t> m_RefCount { 1 };
};
