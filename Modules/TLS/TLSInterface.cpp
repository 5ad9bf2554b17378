#include "Modules/TLS/TLSInterface.h"

#include <cstring>
#include <limits>

#include <mbedtls/asn1.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/debug.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/ssl_ciphersuites.h>
#include <mbedtls/x509_crt.h>

#include "Modules/TLS/TLSThreading.h"
#include "Platform/iOS/Network/SecTrust.h"
#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/SpinLock.h"

struct TLSContext
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_x509_crt ownChain;
    mbedtls_pk_context ownKey;
    mbedtls_x509_crt caChain;           // for client authentication
    TLSStreamCallbacks callbacks;
    char* expectedName;                 // NUL-terminated copy; null for a server
    size_t expectedNameLength;
    TLSCertificateProviderCallback provider;
    void* providerUserData;
    uint32_t verifyResult;              // kTLSVerifyNotDone until the peer was judged
    TLSContextVerifyCallback verifier;
    void* verifierUserData;
    TLSTraceCallback trace;
    void* traceUserData;
    uint8_t closed;
    mbedtls_x509_crt* peerChain;        // while and after it is verified
    int* cipherSuites;                  // own copy, 0-terminated
    int endpoint;
};

namespace
{
// Passed for a key given without a password: 36 characters and the NUL.
const char kPlaceholderKeyPassword[] = "vorel-tls-no-password-given-for-key!";
static_assert(sizeof(kPlaceholderKeyPassword) == 37, "36 characters and the terminating NUL");

const size_t kStackTextLimit = 2000;
const size_t kKeyExportBufferSize = 5679;
const size_t kRandomPieceSize = 1024;
const uint32_t kMaxProtocolVersion = 2;
const uint32_t kInvalidSuiteId = 0xFFFFFF;
const size_t kNoName = std::numeric_limits<size_t>::max();

const char kPemBegin[] = "-----BEGIN ";
const char kPemEnd[] = "-----END ";

struct TLSSharedRandom
{
    mbedtls_x509_crt emptyChain;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    int seedResult;
};

SpinLock s_SharedRandomLock;
TLSSharedRandom* s_SharedRandom = nullptr;

TLSSharedRandom& GetSharedRandom()
{
    SpinLock::ScopedLock lock(s_SharedRandomLock);
    if (s_SharedRandom == nullptr)
    {
        TLSSharedRandom* shared = static_cast<TLSSharedRandom*>(AllocateWithLabel(sizeof(TLSSharedRandom), 16, kMemSecure, 0, "", __LINE__));
        std::memset(shared, 0, sizeof(TLSSharedRandom));
        mbedtls_x509_crt_init(&shared->emptyChain);
        mbedtls_entropy_init(&shared->entropy);
        mbedtls_ctr_drbg_init(&shared->drbg);
        shared->seedResult = mbedtls_ctr_drbg_seed(&shared->drbg, mbedtls_entropy_func, &shared->entropy, nullptr, 0);
        s_SharedRandom = shared;
    }
    return *s_SharedRandom;
}

void DestroySharedRandom(void*)
{
    if (s_SharedRandom == nullptr)
        return;
    mbedtls_ctr_drbg_free(&s_SharedRandom->drbg);
    mbedtls_entropy_free(&s_SharedRandom->entropy);
    mbedtls_x509_crt_free(&s_SharedRandom->emptyChain);
    FreeWithLabel(s_SharedRandom, kMemSecure);
    s_SharedRandom = nullptr;
}

StaticInitRegistration s_SharedRandomRegistration(nullptr, DestroySharedRandom, 0);

bool IsClean(const TLSErrorState* state)
{
    return state != nullptr && state->magic == kTLSErrorStateMagic && state->code == kTLSErrorNone;
}

void Raise(TLSErrorState* state, uint32_t code, int64_t nativeCode = 0)
{
    if (!IsClean(state))
        return;
    state->code = code;
    state->nativeCode = nativeCode;
}

template<class T>
T* NewZeroed()
{
    T* object = static_cast<T*>(AllocateWithLabel(sizeof(T), 16, kMemSecure, 0, "", __LINE__));
    std::memset(object, 0, sizeof(T));
    return object;
}

// Scratch memory for texts and names: on the stack below the limit, else from TempAlloc.
struct ScratchBuffer
{
    uint8_t local[kStackTextLimit];
    LabelledBlock heap;
    uint8_t* data;

    explicit ScratchBuffer(size_t size)
    {
        data = local;
        if (size >= kStackTextLimit)
        {
            heap.pointer = AllocateWithLabel(size, 16, kMemTempAlloc, 0, "", __LINE__);
            heap.label = kMemTempAlloc;
            data = static_cast<uint8_t*>(heap.pointer);
        }
    }
};

mbedtls_x509_crt* ChainFromRef(uint64_t reference) { return reinterpret_cast<mbedtls_x509_crt*>(reference); }
uint64_t RefOf(const void* object) { return reinterpret_cast<uint64_t>(object); }
bool HoldsCertificate(const mbedtls_x509_crt* certificate) { return certificate != nullptr && certificate->raw.p != nullptr; }

// mbedTLS's verification flags as a verify result.
uint32_t VerifyResultFromFlags(uint32_t flags)
{
    if (flags == 0)
        return 0;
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
    if (output != nullptr && (length == 0 || capacity == 0))
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    if (length >= 1 && length <= 3)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    size_t written = 0;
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
    const char* cursor = begin + sizeof(kPemBegin) - 1;
    while (cursor < end && *cursor != '-')
        ++cursor;
    while (cursor < end && (*cursor == '-' || *cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n'))
        ++cursor;
    if (cursor > end)
        cursor = end;
    return DecodeBase64(output, capacity, cursor, static_cast<size_t>(end - cursor), state);
}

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

struct ChainVerification
{
    TLSVerifyCallback callback;
    void* userData;
    TLSErrorState* state;
    uint32_t result;
};

int VerifyEachCertificate(void* data, mbedtls_x509_crt* certificate, int, uint32_t* flags)
{
    ChainVerification& verification = *static_cast<ChainVerification*>(data);
    const uint32_t answer = verification.callback(verification.userData, RefOf(certificate), VerifyResultFromFlags(*flags), verification.state);
    verification.result = answer;
    *flags = answer != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return IsClean(verification.state) ? 0 : MBEDTLS_ERR_X509_FATAL_ERROR;
}

bool ParseChainInto(mbedtls_x509_crt& target, uint64_t chainRef)
{
    for (const mbedtls_x509_crt* certificate = ChainFromRef(chainRef); HoldsCertificate(certificate); certificate = certificate->next)
    {
        if (mbedtls_x509_crt_parse_der(&target, certificate->raw.p, certificate->raw.len) != 0)
            return false;
    }
    return true;
}

int WriteToStream(void* data, const unsigned char* buffer, size_t length)
{
    TLSContext& context = *static_cast<TLSContext*>(data);
    TLSErrorState state = TLSErrorStateCreate();
    const size_t written = context.callbacks.write(context.callbacks.userData, const_cast<uint8_t*>(buffer), length, &state);
    if (state.code == kTLSErrorWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (state.code != kTLSErrorNone)
        return -1;
    return static_cast<int>(written);
}

int ReadFromStream(void* data, unsigned char* buffer, size_t length)
{
    TLSContext& context = *static_cast<TLSContext*>(data);
    TLSErrorState state = TLSErrorStateCreate();
    const size_t read = context.callbacks.read(context.callbacks.userData, buffer, length, &state);
    if (state.code == kTLSErrorWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (state.code != kTLSErrorNone)
        return -1;
    return static_cast<int>(read);
}

// Judges the peer at its leaf only, through the verifier or the system's trust; the leaf's flags
// carry the answer, so an endpoint that requires authentication refuses a refused peer.
int VerifyPeer(void* data, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    if (depth != 0)
    {
        *flags = 0;
        return 0;
    }
    TLSContext& context = *static_cast<TLSContext*>(data);
    context.peerChain = certificate;
    TLSErrorState state = TLSErrorStateCreate();
    uint32_t answer;
    if (context.verifier != nullptr)
        answer = context.verifier(context.verifierUserData, RefOf(certificate), &state);
    else
        answer = TLSVerifyChainWithSystemRoots(RefOf(certificate), context.expectedName,
            context.expectedName != nullptr ? context.expectedNameLength : kNoName, nullptr, nullptr, &state);
    context.verifyResult = state.code != kTLSErrorNone ? kTLSVerifyFatal : answer;
    *flags = answer != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return state.code != kTLSErrorNone ? MBEDTLS_ERR_X509_FATAL_ERROR : 0;
}

// Asks the provider for an own certificate and key; true with both valid and a clean state.
bool ProvideCertificate(TLSContext& context, const char* name, size_t nameLength, mbedtls_x509_crt** chain, mbedtls_pk_context** key)
{
    uint64_t chainRef = kTLSInvalidHandle;
    uint64_t keyRef = kTLSInvalidHandle;
    TLSErrorState state = TLSErrorStateCreate();
    context.provider(context.providerUserData, &context, name, nameLength, nullptr, 0, &chainRef, &keyRef, &state);
    if (!IsClean(&state) || chainRef == kTLSInvalidHandle || keyRef == kTLSInvalidHandle || chainRef == 0 || keyRef == 0)
        return false;
    *chain = ChainFromRef(chainRef);
    *key = reinterpret_cast<mbedtls_pk_context*>(keyRef);
    return true;
}

int ProvideForServerName(void* data, mbedtls_ssl_context* ssl, const unsigned char* name, size_t nameLength)
{
    TLSContext& context = *static_cast<TLSContext*>(data);
    mbedtls_x509_crt* chain = nullptr;
    mbedtls_pk_context* key = nullptr;
    if (!ProvideCertificate(context, reinterpret_cast<const char*>(name), nameLength, &chain, &key))
        return -1;
    return mbedtls_ssl_set_hs_own_cert(ssl, chain, key);
}

void PassTrace(void* data, int, const char*, int, const char* text)
{
    TLSContext& context = *static_cast<TLSContext*>(data);
    if (context.trace != nullptr)
        context.trace(context.traceUserData, &context, text, std::strlen(text));
}

TLSContext* NewContext(int endpoint, uint64_t protocolRange, const TLSStreamCallbacks* callbacks, TLSErrorState* state)
{
    const uint32_t minimum = static_cast<uint32_t>(protocolRange);
    const uint32_t maximum = static_cast<uint32_t>(protocolRange >> 32);
    if (maximum < minimum || callbacks == nullptr || callbacks->read == nullptr || callbacks->write == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    TLSContext* context = NewZeroed<TLSContext>();
    mbedtls_ssl_init(&context->ssl);
    mbedtls_ssl_config_init(&context->config);
    mbedtls_x509_crt_init(&context->ownChain);
    mbedtls_pk_init(&context->ownKey);
    mbedtls_x509_crt_init(&context->caChain);
    context->endpoint = endpoint;
    context->verifyResult = kTLSVerifyNotDone;
    context->callbacks = *callbacks;

    const int defaults = mbedtls_ssl_config_defaults(&context->config, endpoint, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (defaults != 0)
        Raise(state, kTLSErrorInternal, defaults);
    TLSSharedRandom& shared = GetSharedRandom();
    mbedtls_ssl_conf_rng(&context->config, mbedtls_ctr_drbg_random, &shared.drbg);
    if (minimum > kMaxProtocolVersion)
        Raise(state, kTLSErrorInvalidArgument, minimum);
    else
        mbedtls_ssl_conf_min_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(minimum + 1));
    if (maximum > kMaxProtocolVersion)
        Raise(state, kTLSErrorInvalidArgument, maximum);
    else
        mbedtls_ssl_conf_max_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(maximum + 1));
    mbedtls_ssl_conf_ca_chain(&context->config, &shared.emptyChain, nullptr);
    mbedtls_ssl_conf_verify(&context->config, VerifyPeer, context);
    const int setup = mbedtls_ssl_setup(&context->ssl, &context->config);
    if (setup != 0)
        Raise(state, kTLSErrorInternal, setup);
    mbedtls_ssl_set_bio(&context->ssl, context, WriteToStream, ReadFromStream, nullptr);
    return context;
}

bool IsReady(TLSContext* context, TLSErrorState* state)
{
    if (!IsClean(state))
        return false;
    if (context == nullptr)
        Raise(state, kTLSErrorInvalidArgument);
    else if (context->ssl.state != MBEDTLS_SSL_HANDSHAKE_OVER)
        Raise(state, kTLSErrorInvalidState);
    else if (context->closed != 0)
        Raise(state, kTLSErrorStreamClosed);
    return IsClean(state);
}

void RaiseForStreamResult(TLSContext* context, int result, TLSErrorState* state)
{
    if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
    {
        context->closed = 1;
        Raise(state, kTLSErrorStreamClosed, result);
    }
    else if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
    {
        Raise(state, kTLSErrorWouldBlock, result);
    }
    else
    {
        Raise(state, kTLSErrorInternal, result);
    }
}

void* const kOperations[] = {
    reinterpret_cast<void*>(&TLSErrorStateCreate),
    reinterpret_cast<void*>(&TLSErrorStateRaise),
    reinterpret_cast<void*>(&TLSRefFromKey),
    reinterpret_cast<void*>(&TLSParsePrivateKeyDer),
    reinterpret_cast<void*>(&TLSParsePrivateKeyPem),
    reinterpret_cast<void*>(&TLSDestroyPrivateKey),
    reinterpret_cast<void*>(&TLSCopyCertificateDer),
    reinterpret_cast<void*>(&TLSRefFromCertChain),
    reinterpret_cast<void*>(&TLSCertificateAt),
    reinterpret_cast<void*>(&TLSNewCertChain),
    reinterpret_cast<void*>(&TLSChainAddCertificate),
    reinterpret_cast<void*>(&TLSChainAddDer),
    reinterpret_cast<void*>(&TLSChainAddPem),
    reinterpret_cast<void*>(&TLSDestroyCertChain),
    reinterpret_cast<void*>(&TLSVerifyChainWithSystemRoots),
    reinterpret_cast<void*>(&TLSVerifyChain),
    reinterpret_cast<void*>(&TLSNewServerContext),
    reinterpret_cast<void*>(&TLSNewClientContext),
    reinterpret_cast<void*>(&TLSRequireClientCertificate),
    reinterpret_cast<void*>(&TLSSetCertificateProvider),
    reinterpret_cast<void*>(&TLSSetTraceSink),
    reinterpret_cast<void*>(&TLSSetVerifier),
    reinterpret_cast<void*>(&TLSSetCipherSuiteList),
    reinterpret_cast<void*>(&TLSNegotiatedCipherSuite),
    reinterpret_cast<void*>(&TLSNegotiatedProtocol),
    reinterpret_cast<void*>(&TLSStepHandshake),
    reinterpret_cast<void*>(&TLSReceive),
    reinterpret_cast<void*>(&TLSSend),
    reinterpret_cast<void*>(&TLSSendCloseNotify),
    reinterpret_cast<void*>(&TLSDestroyContext),
    reinterpret_cast<void*>(&TLSFillRandom),
};
static_assert(sizeof(kOperations) / sizeof(kOperations[0]) == 31, "31 operations");
}

TLSErrorState TLSErrorStateCreate()
{
    return TLSErrorState { kTLSErrorStateMagic, kTLSErrorNone, 0 };
}

void TLSErrorStateRaise(TLSErrorState* state, uint32_t code)
{
    Raise(state, code);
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
    end = cursor + part;
    if (mbedtls_asn1_get_tag(&cursor, end, &part, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    cursor += part;
    return mbedtls_asn1_get_tag(&cursor, end, &part, MBEDTLS_ASN1_OCTET_STRING) == 0;
}
}

mbedtls_pk_context* TLSParsePrivateKeyDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    const bool given = password != nullptr && passwordLength != 0;
    const char* usedPassword = given ? password : kPlaceholderKeyPassword;
    const size_t usedLength = given ? passwordLength : sizeof(kPlaceholderKeyPassword);
    mbedtls_pk_context* key = NewZeroed<mbedtls_pk_context>();
    mbedtls_pk_init(key);
    const int result = mbedtls_pk_parse_key(key, bytes, length, reinterpret_cast<const unsigned char*>(usedPassword), usedLength);
    if (result == 0)
        return key;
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
    TLSChainAddDer(chain, certificate->raw.p, certificate->raw.len, state);
}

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
        TLSErrorState blockState = TLSErrorStateCreate();
        ScratchBuffer der(remaining);
        const size_t derLength = DecodePemBlock(begin, remaining, der.data, remaining, &blockState);
        TLSChainAddDer(chain, der.data, derLength, &blockState);
        if (blockState.code == kTLSErrorNone)
            ++added;
        else
            *state = blockState;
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
    for (const mbedtls_x509_crt* certificate = ChainFromRef(chainRef); HoldsCertificate(certificate); certificate = certificate->next)
        trust.certificates.emplace_back(certificate->raw.p, certificate->raw.p + certificate->raw.len);
    SecTrustResultType evaluation = kSecTrustResultInvalid;
    const int32_t status = SecTrustEvaluate(&trust, &evaluation);
    if (status == errSecDecode)
    {
        Raise(state, kTLSErrorInvalidFormat, status);
        return kTLSVerifyFatal;
    }
    if (status != errSecSuccess
        || (evaluation != kSecTrustResultProceed && evaluation != kSecTrustResultUnspecified && evaluation != kSecTrustResultRecoverableTrustFailure))
    {
        Raise(state, kTLSErrorInternal, status);
        return kTLSVerifyFatal;
    }
    mbedtls_x509_crt* anchors = TLSNewCertChain(state);
    for (const std::vector<uint8_t>& der : SecTrustCopyIssuingAnchors(&trust))
        mbedtls_x509_crt_parse_der(anchors, der.data(), der.size());
    const uint32_t result = TLSVerifyChain(chainRef, RefOf(anchors), name, nameLength, callback, userData, state);
    TLSDestroyCertChain(anchors);
    return result;
}

TLSContext* TLSNewServerContext(uint64_t protocolRange, const TLSStreamCallbacks* callbacks, uint64_t chainRef, uint64_t keyRef, TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    if (chainRef == kTLSInvalidHandle || keyRef == kTLSInvalidHandle || chainRef == 0 || keyRef == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    TLSContext* context = NewContext(MBEDTLS_SSL_IS_SERVER, protocolRange, callbacks, state);
    if (context == nullptr)
        return nullptr;
    if (IsClean(state) && !ParseChainInto(context->ownChain, chainRef))
        Raise(state, kTLSErrorInternal);
    if (IsClean(state))
    {
        uint8_t keyDer[kKeyExportBufferSize];
        const int written = mbedtls_pk_write_key_der(reinterpret_cast<mbedtls_pk_context*>(keyRef), keyDer, sizeof(keyDer));
        if (written == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL)
            Raise(state, kTLSErrorBufferTooSmall, written);
        else if (written < 0)
            Raise(state, kTLSErrorInternal, written);
        else if (const int parsed = mbedtls_pk_parse_key(&context->ownKey, keyDer + sizeof(keyDer) - written, static_cast<size_t>(written), nullptr, 0))
            Raise(state, kTLSErrorInternal, parsed);
    }
    if (IsClean(state))
    {
        if (const int configured = mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey))
            Raise(state, kTLSErrorInternal, configured);
    }
    if (!IsClean(state))
    {
        TLSDestroyContext(context);
        return nullptr;
    }
    return context;
}

TLSContext* TLSNewClientContext(uint64_t protocolRange, const TLSStreamCallbacks* callbacks, const char* serverName, size_t nameLength,
    TLSErrorState* state)
{
    if (!IsClean(state))
        return nullptr;
    if (serverName == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return nullptr;
    }
    TLSContext* context = NewContext(MBEDTLS_SSL_IS_CLIENT, protocolRange, callbacks, state);
    if (context == nullptr)
        return nullptr;
    context->expectedName = static_cast<char*>(AllocateWithLabel(nameLength + 1, 16, kMemSecure, 0, "", __LINE__));
    std::memcpy(context->expectedName, serverName, nameLength);
    context->expectedName[nameLength] = '\0';
    context->expectedNameLength = nameLength;
    const int named = mbedtls_ssl_set_hostname(&context->ssl, context->expectedName);
    if (named != 0)
    {
        Raise(state, kTLSErrorInternal, named);
        TLSDestroyContext(context);
        return nullptr;
    }
    return context;
}

void TLSRequireClientCertificate(TLSContext* context, uint64_t caChainRef, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (context == nullptr || context->endpoint != MBEDTLS_SSL_IS_SERVER || caChainRef == kTLSInvalidHandle || caChainRef == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    if (!ParseChainInto(context->caChain, caChainRef))
    {
        Raise(state, kTLSErrorInternal);
        return;
    }
    mbedtls_ssl_conf_ca_chain(&context->config, &context->caChain, nullptr);
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_REQUIRED);
}

void TLSSetCertificateProvider(TLSContext* context, TLSCertificateProviderCallback callback, void* userData, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (context == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    context->provider = callback;
    context->providerUserData = userData;
    if (context->endpoint == MBEDTLS_SSL_IS_SERVER)
        mbedtls_ssl_conf_sni(&context->config, callback != nullptr ? ProvideForServerName : nullptr, context);
}

void TLSSetTraceSink(TLSContext* context, TLSTraceCallback callback, void* userData, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (context == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    context->trace = callback;
    context->traceUserData = userData;
    mbedtls_debug_set_threshold(4);
    mbedtls_ssl_conf_dbg(&context->config, PassTrace, context);
}

void TLSSetVerifier(TLSContext* context, TLSContextVerifyCallback callback, void* userData, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (context == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    context->verifier = callback;
    context->verifierUserData = userData;
}

void TLSSetCipherSuiteList(TLSContext* context, const uint32_t* suites, size_t count, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (context == nullptr || suites == nullptr || count == 0)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    for (size_t index = 0; index < count; ++index)
    {
        if (suites[index] == kInvalidSuiteId)
        {
            Raise(state, kTLSErrorInvalidArgument);
            return;
        }
    }
    int* list = static_cast<int*>(AllocateWithLabel((count + 1) * sizeof(int), 16, kMemSecure, 0, "", __LINE__));
    for (size_t index = 0; index < count; ++index)
        list[index] = static_cast<int>(suites[index]);
    list[count] = 0;
    mbedtls_ssl_conf_ciphersuites(&context->config, list);
    FreeWithLabel(context->cipherSuites, kMemSecure);
    context->cipherSuites = list;
}

uint32_t TLSNegotiatedCipherSuite(TLSContext* context, TLSErrorState* state)
{
    if (!IsReady(context, state))
        return kInvalidSuiteId;
    const char* name = mbedtls_ssl_get_ciphersuite(&context->ssl);
    return name != nullptr ? static_cast<uint32_t>(mbedtls_ssl_get_ciphersuite_id(name)) : 0;
}

uint32_t TLSNegotiatedProtocol(TLSContext* context, TLSErrorState* state)
{
    if (!IsReady(context, state))
        return 3;
    const int minor = context->ssl.minor_ver;
    return minor >= 1 && minor <= 3 ? static_cast<uint32_t>(minor - 1) : 3;
}

uint32_t TLSStepHandshake(TLSContext* context, TLSErrorState* state)
{
    if (context == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return kTLSVerifyFatal;
    }
    if (!IsClean(state))
        return kTLSVerifyFatal;
    while (context->ssl.state != MBEDTLS_SSL_HANDSHAKE_OVER)
    {
        if (context->endpoint == MBEDTLS_SSL_IS_CLIENT && context->ssl.state == MBEDTLS_SSL_CLIENT_CERTIFICATE
            && context->provider != nullptr && context->ssl.client_auth != 0)
        {
            mbedtls_x509_crt* chain = nullptr;
            mbedtls_pk_context* key = nullptr;
            if (!ProvideCertificate(*context, context->expectedName, context->expectedNameLength, &chain, &key))
            {
                Raise(state, kTLSErrorInvalidArgument);
                return kTLSVerifyFatal;
            }
            if (const int configured = mbedtls_ssl_conf_own_cert(&context->config, chain, key))
            {
                Raise(state, kTLSErrorInternal, configured);
                return kTLSVerifyFatal;
            }
        }
        const int result = mbedtls_ssl_handshake_step(&context->ssl);
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        {
            Raise(state, kTLSErrorWouldBlock, result);
            return kTLSVerifyFatal;
        }
        if (result != 0)
        {
            Raise(state, kTLSErrorInternal, result);
            return kTLSVerifyFatal;
        }
    }
    return context->verifyResult;
}

size_t TLSReceive(TLSContext* context, uint8_t* buffer, size_t length, TLSErrorState* state)
{
    if (!IsClean(state))
        return 0;
    if (buffer == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    if (!IsReady(context, state) || length == 0)
        return 0;
    const int result = mbedtls_ssl_read(&context->ssl, buffer, length);
    if (result >= 0)
        return static_cast<size_t>(result);
    RaiseForStreamResult(context, result, state);
    return 0;
}

size_t TLSSend(TLSContext* context, const uint8_t* data, size_t length, TLSErrorState* state)
{
    if (!IsClean(state))
        return 0;
    if (data == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return 0;
    }
    if (!IsReady(context, state) || length == 0)
        return 0;
    const int result = mbedtls_ssl_write(&context->ssl, data, length);
    if (result >= 0)
        return static_cast<size_t>(result);
    RaiseForStreamResult(context, result, state);
    return 0;
}

void TLSSendCloseNotify(TLSContext* context, TLSErrorState* state)
{
    if (!IsReady(context, state))
        return;
    const int result = mbedtls_ssl_close_notify(&context->ssl);
    if (result == 0)
        context->closed = 1;
    else if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        Raise(state, kTLSErrorWouldBlock, result);
    else
        Raise(state, kTLSErrorInternal, result);
}

void TLSDestroyContext(TLSContext* context)
{
    if (context == nullptr)
        return;
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_x509_crt_free(&context->caChain);
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    FreeWithLabel(context->expectedName, kMemSecure);
    FreeWithLabel(context->cipherSuites, kMemSecure);
    FreeWithLabel(context, kMemSecure);
}

void TLSFillRandom(uint8_t* buffer, size_t length, TLSErrorState* state)
{
    if (!IsClean(state))
        return;
    if (buffer == nullptr)
    {
        Raise(state, kTLSErrorInvalidArgument);
        return;
    }
    TLSSharedRandom& shared = GetSharedRandom();
    for (size_t offset = 0; offset < length; offset += kRandomPieceSize)
    {
        const size_t piece = length - offset < kRandomPieceSize ? length - offset : kRandomPieceSize;
        const int result = shared.seedResult != 0 ? shared.seedResult : mbedtls_ctr_drbg_random(&shared.drbg, buffer + offset, piece);
        if (result == 0)
            continue;
        const bool entropy = result == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED || result == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG;
        Raise(state, entropy ? kTLSErrorEntropy : kTLSErrorInternal, result);
        return;
    }
}

const TLSInterface* GetTLSInterface()
{
    static const TLSInterface table = [] {
        TLSInterface filled = {};
        filled.invalidHandle = kTLSInvalidHandle;
        filled.defaultProtocolRange = static_cast<uint64_t>(kMaxProtocolVersion) << 32;
        for (size_t index = 0; index < 31; ++index)
            filled.operations[index] = kOperations[index];
        return filled;
    }();
    return &table;
}
