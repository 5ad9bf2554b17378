/*
 * Judges a server's certificate chain against the system bundle plus anchors added at run time,
 * using mbedTLS. The added anchors are process-wide state kept as DER bytes, and evaluation and
 * the issuer lookup each parse them afresh, so an added or removed anchor counts from the next
 * call. Both parse the presented chain first and stop at a certificate that fails, before any
 * anchor is loaded.
 */
#include "Platform/iOS/Network/SecTrust.h"

#include <cstring>
#include <mutex>

#include <mbedtls/x509_crt.h>

namespace
{
// The system's bundle of trusted certificates (PEM).
const char* const kSystemBundlePath = "/etc/ssl/certs/ca-certificates.crt";

std::mutex s_AnchorsMutex;
// Guarded by s_AnchorsMutex. Adding the same certificate twice stores it twice.
std::vector<std::vector<uint8_t>> s_AddedAnchors;

// A parsed chain that frees itself.
struct CertificateChain
{
    // Head of a linked list whose further nodes mbedTLS allocates. A copy would free those nodes
    // twice, hence the deleted copy operations.
    mbedtls_x509_crt chain;
    CertificateChain() { mbedtls_x509_crt_init(&chain); }
    ~CertificateChain() { mbedtls_x509_crt_free(&chain); }
    CertificateChain(const CertificateChain&) = delete;
    CertificateChain& operator=(const CertificateChain&) = delete;
};

// A missing bundle or a certificate in it that cannot be parsed leaves the other anchors.
void LoadAnchors(CertificateChain& anchors)
{
    std::lock_guard<std::mutex> lock(s_AnchorsMutex);
    mbedtls_x509_crt_parse_file(&anchors.chain, kSystemBundlePath);
    // Each parse appends to the same list, so added anchors follow the bundle's.
    for (const std::vector<uint8_t>& der : s_AddedAnchors)
        mbedtls_x509_crt_parse_der(&anchors.chain, der.data(), der.size());
}
}

int32_t SecTrustEvaluate(const SecTrust* trust, SecTrustResultType* result)
{
    if (result == nullptr)
        return errSecParam;
    *result = kSecTrustResultInvalid;
    if (trust == nullptr || trust->certificates.empty())
        return errSecParam;
    CertificateChain presented;
    for (const std::vector<uint8_t>& der : trust->certificates)
    {
        if (mbedtls_x509_crt_parse_der(&presented.chain, der.data(), der.size()) != 0)
            return errSecDecode;
    }
    CertificateChain anchors;
    LoadAnchors(anchors);
    uint32_t flags = 0;
    const char* host = trust->host.empty() ? nullptr : trust->host.c_str();
    const int verified = mbedtls_x509_crt_verify(&presented.chain, &anchors.chain, nullptr, host, &flags, nullptr, nullptr);
    if (verified == 0)
        *result = kSecTrustResultProceed;
    else if (verified == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        *result = kSecTrustResultRecoverableTrustFailure;
    else
        *result = kSecTrustResultOtherError;
    // Success only means that the evaluation ran; an untrusted chain also ends here, so callers
    // must read result as well.
    return errSecSuccess;
}

std::vector<std::vector<uint8_t>> SecTrustCopyIssuingAnchors(const SecTrust* trust)
{
    std::vector<std::vector<uint8_t>> issuing;
    if (trust == nullptr)
        return issuing;
    CertificateChain presented;
    for (const std::vector<uint8_t>& der : trust->certificates)
    {
        if (mbedtls_x509_crt_parse_der(&presented.chain, der.data(), der.size()) != 0)
            return issuing;
    }
    CertificateChain anchors;
    LoadAnchors(anchors);
    // An initialised list with nothing parsed still has its head node, with a null raw.p.
    for (const mbedtls_x509_crt* anchor = &anchors.chain; anchor != nullptr && anchor->raw.p != nullptr; anchor = anchor->next)
    {
        for (const mbedtls_x509_crt* certificate = &presented.chain; certificate != nullptr && certificate->raw.p != nullptr; certificate = certificate->next)
        {
            // Compares the encoded names only, no signatures. With a leaf issued by A, A issued by
            // R, and anchors R and S, only R is returned.
            if (certificate->issuer_raw.len == anchor->subject_raw.len
                && std::memcmp(certificate->issuer_raw.p, anchor->subject_raw.p, anchor->subject_raw.len) == 0)
            {
                issuing.emplace_back(anchor->raw.p, anchor->raw.p + anchor->raw.len);
                // One match is enough; going on could return the same anchor again.
                break;
            }
        }
    }
    return issuing;
}

bool SecTrustAddAnchorCertificate(const uint8_t* der, size_t length)
{
    // A trial parse, discarded on return, keeps unparsable bytes out of the list.
    CertificateChain check;
    if (der == nullptr || mbedtls_x509_crt_parse_der(&check.chain, der, length) != 0)
        return false;
    std::lock_guard<std::mutex> lock(s_AnchorsMutex);
    s_AddedAnchors.emplace_back(der, der + length);
    return true;
}

void SecTrustRemoveAddedAnchorCertificates()
{
    std::lock_guard<std::mutex> lock(s_AnchorsMutex);
    s_AddedAnchors.clear();
}
