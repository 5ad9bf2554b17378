/*
 * Turns private keys and X.509 certificates from DER or PEM into mbedTLS objects, hands out 64-bit
 * handles to them, and verifies chains against given roots or the system's. PEM text is first
 * reduced to DER, so both formats end in the same mbedTLS parsers. Errors travel in the caller's
 * TLSErrorState: the parsing and verifying functions do nothing useful once it holds an error, so
 * several calls can be made in a row and the state looked at afterwards. A handle carries no
 * ownership; the object behind it lives until its destroy function is called.
 */
#include "Modules/TLS/TLSCertificates.h"

#include <cstring>

#include <mbedtls/asn1.h>
#include <mbedtls/base64.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include "Modules/TLS/TLSInternal.h"
#include "Platform/iOS/Network/SecTrust.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Passed for a key given without a password: 36 characters and the NUL.
const char kPlaceholderKeyPassword[] = "vorel-tls-no-password-given-for-key!";
static_assert(sizeof(kPlaceholderKeyPassword) == 37, "36 characters and the terminating NUL");

const char kPemBegin[] = "-----BEGIN ";
const char kPemEnd[] = "-----END ";

// mbedTLS's verification flags as a verify result.
uint32_t VerifyResultFromFlags(uint32_t flags)
{
    if (flags == 0)
        return 0;
    // Bits outside the four named results are folded into one. MBEDTLS_X509_BADCERT_OTHER, 0x100,
    // lies inside the 0xFFFF0 mask and so gives kTLSVerifyOtherProblem. The test for an empty
    // result catches what both masks miss, so that a nonzero input does not come back as 0, which
    // means success.
    uint32_t result = flags & (kTLSVerifyExpired | kTLSVerifyRevoked | kTLSVerifyNameMismatch | kTLSVerifyNotTrusted);
    if ((flags & 0xFFFF0u) != 0 || result == 0)
        result |= kTLSVerifyOtherProblem;
    return result;
}

// Base64 into the buffer (null asks for the size needed). Decoding stops at a NUL.
size_t DecodeBase64(uint8_t* output, size_t capacity, const char* input, size_t length, TLSErrorState* state)
{
    const char* nul = static_cast<const char*>(std::memchr(input, '\0', length));
    if (nul != nullptr)
        length = static_cast<size_t>(nul - input);
    // Empty input is an error only when there is a buffer to fill; a size query for it goes on to
    // mbedTLS and gives 0.
    if (output != nullptr && (length == 0 || capacity == 0))
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    // Base64 works in groups of four characters, so one to three cannot make up a whole group.
    if (length >= 1 && length <= 3)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    size_t written = 0;
    // A null output is passed with capacity 0, which makes mbedTLS report BUFFER_TOO_SMALL and put
    // the size needed in written. The branches below take that code as the answer to a size query,
    // and as an error only when a real buffer was given.
    const int result = mbedtls_base64_decode(output, output != nullptr ? capacity : 0, &written, reinterpret_cast<const unsigned char*>(input), length);
    if (result == 0)
        return written;
    if (result == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        Raise(state, kTLSErrorInvalidFormat, result);
    else if (result == MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL && output == nullptr)
        return written;
    else if (result == MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL)
        Raise(state, kTLSErrorBufferTooSmall, result);
    else
        Raise(state, kTLSErrorInternal, result);
    return 0;
}

// The first PEM block of the text, decoded into the buffer.
size_t DecodePemBlock(const char* text, size_t length, uint8_t* output, size_t capacity, TLSErrorState* state)
{
    const char* begin = FindSubstringBounded(text, kPemBegin, length);
    const char* end = FindSubstringBounded(text, kPemEnd, length);
    if (begin == nullptr || end == nullptr)
    {
        Raise(state, kTLSErrorInvalidFormat);
        return 0;
    }
    // With "-----BEGIN CERTIFICATE-----" the cursor starts at the C, runs to the dash after the
    // label, then skips the five dashes and the line break to reach the first Base64 character.
    // The label itself is not compared, so the DER parser decides whether the content fits.
    const char* cursor = begin + sizeof(kPemBegin) - 1;
    while (cursor < end && *cursor != '-')
        ++cursor;
    while (cursor < end && (*cursor == '-' || *cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n'))
        ++cursor;
    // An END marker that stands before the BEGIN leaves the cursor beyond it. Without the clamp
    // the subtraction below would wrap to a huge size_t; with it the length is 0, which
    // DecodeBase64 refuses for a real buffer.
    if (cursor > end)
        cursor = end;
    return DecodeBase64(output, capacity, cursor, static_cast<size_t>(end - cursor), state);
}

// Empty text counts as blank, which lets TLSChainAddPem take it without raising an error.
bool IsBlank(const char* text, size_t length)
{
    for (size_t index = 0; index < length; ++index)
    {
        const char c = text[index];
        if (c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != ' ')
            return false;
    }
    return true;
}

// Carries the caller's callback through mbedTLS's single user pointer and brings the answer back.
// It lives on the stack of TLSVerifyChain, so it is valid only during that verification.
struct ChainVerification
{
    TLSVerifyCallback callback;
    void* userData;
    TLSErrorState* state;
    uint32_t result;
};

// Called by mbedTLS while it verifies a chain. The caller's answer replaces mbedTLS's own flags: 0
// clears them, and any other value leaves a single flag. An error raised by the callback turns
// into a fatal code, which stops the verification.
int VerifyEachCertificate(void* data, mbedtls_x509_crt* certificate, int, uint32_t* flags)
{
    ChainVerification& verification = *static_cast<ChainVerification*>(data);
    const uint32_t answer = verification.callback(verification.userData, RefOf(certificate), VerifyResultFromFlags(*flags), verification.state);
    verification.result = answer;
    *flags = answer != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return IsClean(verification.state) ? 0 : MBEDTLS_ERR_X509_FATAL_ERROR;
}
}

const char* GetTLSPlaceholderKeyPassword()
{
    return kPlaceholderKeyPassword;
}

uint64_t TLSRefFromKey(mbedtls_pk_context* key, TLSErrorState* state)
{
    if (key == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return kTLSInvalidHandle;
    }
    return IsClean(state) ? RefOf(key) : kTLSInvalidHandle;
}

namespace
{
// A wrong password can decrypt to bytes that happen to end in valid padding, and the parse then
// fails on the garbage as a format error; for an encrypted key that is still a wrong password.
bool IsEncryptedKey(const uint8_t* bytes, size_t length)
{
    // An encrypted key is a sequence of an algorithm identifier (a sequence) and an octet string.
    unsigned char* cursor = const_cast<unsigned char*>(bytes);
    const unsigned char* end = bytes + length;
    size_t part = 0;
    if (mbedtls_asn1_get_tag(&cursor, end, &part, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    // Narrowed to the outer sequence, so that bytes after it cannot pass for its elements.
    end = cursor + part;
    // A plain key starts with its version, an integer: in 30 .. 02 01 00 this call fails on the
    // 02. In an encrypted key a second 30 stands there instead.
    if (mbedtls_asn1_get_tag(&cursor, end, &part, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    cursor += part;
    return mbedtls_asn1_get_tag(&cursor, end, &part, MBEDTLS_ASN1_OCTET_STRING) == 0;
}
}

// The caller owns the returned key and frees it with TLSDestroyPrivateKey. Null always comes with
// an error in the state, either an earlier one or one raised here.
mbedtls_pk_context* TLSParsePrivateKeyDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    // A null or empty password counts as none. The placeholder is then passed with its NUL, 37
    // bytes, while a given password is passed with exactly the length the caller named.
    const bool given = password != nullptr && passwordLength != 0;
    const char* usedPassword = given ? password : kPlaceholderKeyPassword;
    const size_t usedLength = given ? passwordLength : sizeof(kPlaceholderKeyPassword);
    mbedtls_pk_context* key = NewZeroed<mbedtls_pk_context>();
    mbedtls_pk_init(key);
    const int result = mbedtls_pk_parse_key(key, bytes, length, reinterpret_cast<const unsigned char*>(usedPassword), usedLength);
    if (result == 0)
        return key;
    // The key can go before the error is chosen, since IsEncryptedKey reads only the caller's
    // bytes.
    TLSDestroyPrivateKey(key);
    const bool passwordError = result == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || result == MBEDTLS_ERR_PK_PASSWORD_MISMATCH || IsEncryptedKey(bytes, length);
    Raise(state, passwordError ? kTLSErrorInvalidPassword : kTLSErrorInvalidFormat, result);
    return nullptr;
}

mbedtls_pk_context* TLSParsePrivateKeyPem(const char* text, size_t length, const char* password, size_t passwordLength, TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    if (text == nullptr || length == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    // Base64 turns four characters into at most three bytes, so a buffer as long as the text has
    // room for the decoded key.
    ScratchBuffer der(length);
    const size_t derLength = DecodePemBlock(text, length, der.data, length, state);
    if (!IsClean(state))
        return nullptr;
    return TLSParsePrivateKeyDer(der.data, derLength, password, passwordLength, state);
}

void TLSDestroyPrivateKey(mbedtls_pk_context* key)
{
    if (key == nullptr)
        return;
    // Releases what the key holds; the structure itself came from NewZeroed and is freed
    // separately.
    mbedtls_pk_free(key);
    FreeWithLabel(key, kMemSecure);
}

size_t TLSCopyCertificateDer(uint64_t certificateRef, uint8_t* buffer, size_t bufferSize, TLSErrorState* state)
{
    if (!IsClean(state))
        return 0;
    const mbedtls_x509_crt* certificate = ChainFromRef(certificateRef);
    if (certificateRef == kTLSInvalidHandle || !HoldsCertificate(certificate))
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    // A null buffer asks for the size, so a caller can call twice: once to learn the length and
    // once to copy.
    if (buffer == nullptr)
        return certificate->raw.len;
    if (bufferSize < certificate->raw.len)
    {
        Raise(state, kTLSErrorBufferTooSmall);
        return 0;
    }
    std::memcpy(buffer, certificate->raw.p, certificate->raw.len);
    return certificate->raw.len;
}

uint64_t TLSRefFromCertChain(mbedtls_x509_crt* chain, TLSErrorState* state)
{
    if (chain == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return kTLSInvalidHandle;
    }
    return IsClean(state) ? RefOf(chain) : kTLSInvalidHandle;
}

// Index 0 is the certificate the handle refers to, and each step follows next. When no certificate
// stands at the index, the invalid handle is returned without raising an error, so a caller can
// count up until it gets one.
uint64_t TLSCertificateAt(uint64_t chainRef, size_t index, TLSErrorState* state)
{
    if (chainRef == kTLSInvalidHandle || chainRef == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return kTLSInvalidHandle;
    }
    if (!IsClean(state))
        return kTLSInvalidHandle;
    const mbedtls_x509_crt* certificate = ChainFromRef(chainRef);
    for (size_t step = 0; step < index && certificate != nullptr; ++step)
        certificate = certificate->next;
    return HoldsCertificate(certificate) ? RefOf(certificate) : kTLSInvalidHandle;
}

mbedtls_x509_crt* TLSNewCertChain(TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    mbedtls_x509_crt* chain = NewZeroed<mbedtls_x509_crt>();
    // Leaves one empty entry. The first certificate parsed fills it, and later ones are linked
    // behind it.
    mbedtls_x509_crt_init(chain);
    return chain;
}

void TLSChainAddDer(mbedtls_x509_crt* chain, const uint8_t* bytes, size_t length, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (chain == nullptr || bytes == nullptr || length == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    // mbedTLS copies the bytes and appends to the end of the chain, so the caller may release its
    // buffer at once. A certificate that does not parse leaves the earlier ones in place.
    const int result = mbedtls_x509_crt_parse_der(chain, bytes, length);
    if (result != 0)
        Raise(state, kTLSErrorInvalidFormat, result);
}

void TLSChainAddCertificate(mbedtls_x509_crt* chain, uint64_t certificateRef, TLSErrorState* state)
{
    const mbedtls_x509_crt* certificate = ChainFromRef(certificateRef);
    if (certificateRef == kTLSInvalidHandle || !HoldsCertificate(certificate))
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    // Parsing the DER again gives the target chain its own copy, independent of the source's
    // lifetime. An unclean state is caught in the called function.
    TLSChainAddDer(chain, certificate->raw.p, certificate->raw.len, state);
}

// Returns how many certificates were added. A bad block does not stop the later ones, so the count
// can be above 0 while the state holds the error of the last block that failed.
size_t TLSChainAddPem(mbedtls_x509_crt* chain, const char* text, size_t length, TLSErrorState* state)
{
    if (!IsClean(state))
        return 0;
    if (chain == nullptr || text == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    size_t added = 0;
    size_t offset = 0;
    while (offset < length)
    {
        const char* begin = FindSubstringBounded(text + offset, kPemBegin, length - offset);
        if (begin == nullptr)
            break;
        const size_t remaining = length - static_cast<size_t>(begin - text);
        // Each block gets a fresh state; with the caller's, one failure would make every later
        // block be skipped.
        TLSErrorState blockState = TLSErrorStateCreate();
        ScratchBuffer der(remaining);
        const size_t derLength = DecodePemBlock(begin, remaining, der.data, remaining, &blockState);
        // Needs no check in between: when decoding failed, blockState is unclean and this call
        // returns at once.
        TLSChainAddDer(chain, der.data, derLength, &blockState);
        if (blockState.code == kTLSErrorNone)
            ++added;
        else
            *state = blockState;
        // One character past the start of this marker is enough for the next search to miss it. A
        // block found at 0 continues at 1, and the next hit is the following BEGIN.
        offset = static_cast<size_t>(begin - text) + 1;
    }
    if (added == 0 && !IsBlank(text, length))
        Raise(state, kTLSErrorInvalidFormat);
    return added;
}

void TLSDestroyCertChain(mbedtls_x509_crt* chain)
{
    if (chain == nullptr)
        return;
    // Frees the contents and all linked entries but not the head, which is freed on the next line.
    mbedtls_x509_crt_free(chain);
    FreeWithLabel(chain, kMemSecure);
}

mbedtls_x509_crt* TLSChainFromDer(const uint8_t* bytes, size_t length, TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    mbedtls_x509_crt* chain = TLSNewCertChain(state);
    const int result = mbedtls_x509_crt_parse_der(chain, bytes, length);
    if (result == 0)
        return chain;
    TLSDestroyCertChain(chain);
    Raise(state, kTLSErrorInvalidFormat, result);
    return nullptr;
}

// Returns 0 for an accepted chain, otherwise result bits, or kTLSVerifyFatal when no verdict was
// reached. With a callback its answer counts in place of mbedTLS's flags.
uint32_t TLSVerifyChain(uint64_t chainRef, uint64_t caChainRef, const char* name, size_t nameLength, TLSVerifyCallback callback,
    void* userData, TLSErrorState* state)
{
    if (chainRef == kTLSInvalidHandle || caChainRef == kTLSInvalidHandle || chainRef == 0 || caChainRef == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return kTLSVerifyFatal;
    }
    if (!IsClean(state))
        return kTLSVerifyFatal;
    const bool hasName = name != nullptr && nameLength != kNoName;
    // mbedTLS wants a NUL-terminated name, while the caller gives a pointer and a length. Without
    // a name null is passed below, and mbedTLS then skips the name check.
    ScratchBuffer nameCopy(hasName ? nameLength + 1 : 0);
    if (hasName)
    {
        std::memcpy(nameCopy.data, name, nameLength);
        nameCopy.data[nameLength] = 0;
    }
    ChainVerification verification = { callback, userData, state, 0 };
    uint32_t flags = 0;
    const int result = mbedtls_x509_crt_verify_with_profile(ChainFromRef(chainRef), ChainFromRef(caChainRef), nullptr,
        &mbedtls_x509_crt_profile_default, hasName ? reinterpret_cast<const char*>(nameCopy.data) : nullptr, &flags,
        callback != nullptr ? VerifyEachCertificate : nullptr, &verification);
    // CERT_VERIFY_FAILED only says that flags are set, which is a verdict and not an error. Any
    // other code means that the verification itself broke off.
    if (result != 0 && result != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        Raise(state, kTLSErrorInternal, result);
    const uint32_t verifyResult = callback != nullptr ? verification.result : VerifyResultFromFlags(flags);
    if (verifyResult == kTLSVerifyFatal)
    {
        Raise(state, kTLSErrorVerificationAborted);
        return kTLSVerifyFatal;
    }
    return IsClean(state) ? verifyResult : kTLSVerifyFatal;
}

uint32_t TLSVerifyChainWithSystemRoots(uint64_t chainRef, const char* name, size_t nameLength, TLSVerifyCallback callback, void* userData,
    TLSErrorState* state)
{
    if (chainRef == kTLSInvalidHandle || chainRef == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return kTLSVerifyFatal;
    }
    if (!IsClean(state))
        return kTLSVerifyFatal;
    SecTrust trust;
    // The DER of every certificate is copied in chain order, starting with the one the handle
    // refers to.
    for (const mbedtls_x509_crt* certificate = ChainFromRef(chainRef); HoldsCertificate(certificate); certificate = certificate->next)
        trust.certificates.emplace_back(certificate->raw.p, certificate->raw.p + certificate->raw.len);
    SecTrustResultType evaluation = kSecTrustResultInvalid;
    const int32_t status = SecTrustEvaluate(&trust, &evaluation);
    if (status == errSecDecode)
    {
        Raise(state, kTLSErrorInvalidFormat, status);
        return kTLSVerifyFatal;
    }
    // A recoverable failure goes on as well, because the result returned comes from TLSVerifyChain
    // below, which can tell, for example, an expired certificate from a wrong name.
    if (status != errSecSuccess
        || (evaluation != kSecTrustResultProceed && evaluation != kSecTrustResultUnspecified && evaluation != kSecTrustResultRecoverableTrustFailure))
    {
        Raise(state, kTLSErrorInternal, status);
        return kTLSVerifyFatal;
    }
    mbedtls_x509_crt* anchors = TLSNewCertChain(state);
    // The system's anchors become the CA chain for mbedTLS. One that does not parse adds nothing,
    // and the others are still used.
    for (const std::vector<uint8_t>& der : SecTrustCopyIssuingAnchors(&trust))
        mbedtls_x509_crt_parse_der(anchors, der.data(), der.size());
    const uint32_t result = TLSVerifyChain(chainRef, RefOf(anchors), name, nameLength, callback, userData, state);
    // The callback may have been given handles to these anchors, so such a handle must not be kept
    // beyond the call.
    TLSDestroyCertChain(anchors);
    return result;
}
