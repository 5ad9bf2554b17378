#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Server trust: the certificate chain a server presented (leaf first, DER), for the host name
// that was asked for.
struct SecTrust
{
    std::vector<std::vector<uint8_t>> certificates;
    std::string host;
};

enum SecTrustResultType : int32_t
{
    kSecTrustResultInvalid = 0,
    kSecTrustResultProceed = 1,
    kSecTrustResultDeny = 3,
    kSecTrustResultUnspecified = 4,
    kSecTrustResultRecoverableTrustFailure = 5,
    kSecTrustResultFatalTrustFailure = 6,
    kSecTrustResultOtherError = 7,
};

const int32_t errSecSuccess = 0;
const int32_t errSecParam = -50;
const int32_t errSecDecode = -26275;

// Evaluates the chain against the trusted anchors (the system's certificate bundle and the
// anchors added below) and the host name: proceed when the chain leads to an anchor and names
// the host, a recoverable failure when it does not. An empty host name checks no name (the basic
// X.509 policy). A status other than errSecSuccess when the
// trust cannot be evaluated (no certificates, a certificate that cannot be parsed).
int32_t SecTrustEvaluate(const SecTrust* trust, SecTrustResultType* result);

// The anchors (DER) that issued any of the trust's certificates: the ones an evaluation of it
// leads to. Empty when none does or a certificate cannot be parsed.
std::vector<std::vector<uint8_t>> SecTrustCopyIssuingAnchors(const SecTrust* trust);

// Certificates trusted beside the system bundle, as a device's installed profiles add them.
bool SecTrustAddAnchorCertificate(const uint8_t* der, size_t length);
void SecTrustRemoveAddedAnchorCertificates();
