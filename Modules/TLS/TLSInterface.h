#pragma once

#include <cstddef>
#include <cstdint>

struct mbedtls_pk_context;
struct mbedtls_x509_crt;
struct TLSContext;

// Every operation reports through one of these; it works only on a clean state (magic right, no
// code yet), and the first code raised stays.
struct TLSErrorState
{
    uint32_t magic;
    uint32_t code;
    int64_t nativeCode;  // the mbedTLS result where one applies
};
static_assert(sizeof(TLSErrorState) == 16, "16 bytes, passed by address");

enum : uint32_t
{
    kTLSErrorStateMagic = 0x06CBFAC7,
};

enum TLSErrorCode : uint32_t
{
    kTLSErrorNone = 0,
    kTLSErrorInvalidArgument = 1,
    kTLSErrorInvalidFormat = 2,
    kTLSErrorInvalidPassword = 3,
    kTLSErrorInvalidState = 4,
    kTLSErrorBufferTooSmall = 5,
    kTLSErrorInternal = 7,
    kTLSErrorEntropy = 9,
    kTLSErrorStreamClosed = 10,
    kTLSErrorWouldBlock = 0x100001,
    kTLSErrorVerificationAborted = 0x100004,
};

// Verify results: 0 trusted, else the bits below.
enum : uint32_t
{
    kTLSVerifyExpired = 0x01,
    kTLSVerifyRevoked = 0x02,
    kTLSVerifyNameMismatch = 0x04,
    kTLSVerifyNotTrusted = 0x08,
    kTLSVerifyOtherProblem = 0x08000000,
    kTLSVerifyNotDone = 0x80000000,
    kTLSVerifyFatal = 0xFFFFFFFF,
};

// Handles are object addresses; this value means none.
const uint64_t kTLSInvalidHandle = 1;

// Stream callbacks: (user data, buffer, length, error state) -> bytes moved; raising
// kTLSErrorWouldBlock in the state asks to be called again later.
typedef size_t (*TLSStreamCallback)(void* userData, uint8_t* buffer, size_t length, TLSErrorState* state);
struct TLSStreamCallbacks
{
    TLSStreamCallback read;
    TLSStreamCallback write;
    void* userData;
};
static_assert(sizeof(TLSStreamCallbacks) == 24, "copied into the context");

typedef uint32_t (*TLSVerifyCallback)(void* userData, uint64_t certificateRef, uint32_t verifyResult, TLSErrorState* state);
typedef uint32_t (*TLSContextVerifyCallback)(void* userData, uint64_t chainRef, TLSErrorState* state);
typedef void (*TLSCertificateProviderCallback)(void* userData, TLSContext* context, const char* name, size_t nameLength,
    const uint64_t* reserved0, size_t reserved1, uint64_t* chainRef, uint64_t* keyRef, TLSErrorState* state);
typedef void (*TLSTraceCallback)(void* userData, TLSContext* context, const char* text, size_t textLength);

TLSErrorState TLSErrorStateCreate();
void TLSErrorStateRaise(TLSErrorState* state, uint32_t code);

uint64_t TLSRefFromKey(mbedtls_pk_context* key, TLSErrorState* state);
mbedtls_pk_context* TLSParsePrivateKeyDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TLSErrorState* state);
mbedtls_pk_context* TLSParsePrivateKeyPem(const char* text, size_t length, const char* password, size_t passwordLength, TLSErrorState* state);
void TLSDestroyPrivateKey(mbedtls_pk_context* key);

size_t TLSCopyCertificateDer(uint64_t certificateRef, uint8_t* buffer, size_t bufferSize, TLSErrorState* state);
uint64_t TLSRefFromCertChain(mbedtls_x509_crt* chain, TLSErrorState* state);
uint64_t TLSCertificateAt(uint64_t chainRef, size_t index, TLSErrorState* state);
mbedtls_x509_crt* TLSNewCertChain(TLSErrorState* state);
void TLSChainAddCertificate(mbedtls_x509_crt* chain, uint64_t certificateRef, TLSErrorState* state);
void TLSChainAddDer(mbedtls_x509_crt* chain, const uint8_t* bytes, size_t length, TLSErrorState* state);
size_t TLSChainAddPem(mbedtls_x509_crt* chain, const char* text, size_t length, TLSErrorState* state);
void TLSDestroyCertChain(mbedtls_x509_crt* chain);
// A new chain of the one certificate; null when it does not parse.
mbedtls_x509_crt* TLSChainFromDer(const uint8_t* bytes, size_t length, TLSErrorState* state);

uint32_t TLSVerifyChainWithSystemRoots(uint64_t chainRef, const char* name, size_t nameLength, TLSVerifyCallback callback, void* userData,
    TLSErrorState* state);
uint32_t TLSVerifyChain(uint64_t chainRef, uint64_t caChainRef, const char* name, size_t nameLength, TLSVerifyCallback callback,
    void* userData, TLSErrorState* state);

TLSContext* TLSNewServerContext(uint64_t protocolRange, const TLSStreamCallbacks* callbacks, uint64_t chainRef, uint64_t keyRef, TLSErrorState* state);
TLSContext* TLSNewClientContext(uint64_t protocolRange, const TLSStreamCallbacks* callbacks, const char* serverName, size_t nameLength,
    TLSErrorState* state);
void TLSRequireClientCertificate(TLSContext* context, uint64_t caChainRef, TLSErrorState* state);
void TLSSetCertificateProvider(TLSContext* context, TLSCertificateProviderCallback callback, void* userData, TLSErrorState* state);
void TLSSetTraceSink(TLSContext* context, TLSTraceCallback callback, void* userData, TLSErrorState* state);
void TLSSetVerifier(TLSContext* context, TLSContextVerifyCallback callback, void* userData, TLSErrorState* state);
void TLSSetCipherSuiteList(TLSContext* context, const uint32_t* suites, size_t count, TLSErrorState* state);
uint32_t TLSNegotiatedCipherSuite(TLSContext* context, TLSErrorState* state);
uint32_t TLSNegotiatedProtocol(TLSContext* context, TLSErrorState* state);
uint32_t TLSStepHandshake(TLSContext* context, TLSErrorState* state);
size_t TLSReceive(TLSContext* context, uint8_t* buffer, size_t length, TLSErrorState* state);
size_t TLSSend(TLSContext* context, const uint8_t* data, size_t length, TLSErrorState* state);
void TLSSendCloseNotify(TLSContext* context, TLSErrorState* state);
void TLSDestroyContext(TLSContext* context);
void TLSFillRandom(uint8_t* buffer, size_t length, TLSErrorState* state);

// The table handed to the managed runtime: the invalid handle, the default protocol range
// (TLS 1.0 to 1.2), then the 31 operations in their fixed order.
struct TLSInterface
{
    uint64_t invalidHandle;
    uint64_t defaultProtocolRange;
    void* operations[31];
};
static_assert(sizeof(TLSInterface) == 16 + 31 * 8, "two words and 31 pointers");

// Filled on the first call; the same record afterwards.
const TLSInterface* GetTLSInterface();

// The password passed for a key parsed without one, so that an encrypted key fails with a
// password error rather than being read unprotected.
const char* GetTLSPlaceholderKeyPassword();
