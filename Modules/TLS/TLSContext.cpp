/*
 * Runs TLS connections with mbedTLS over read and write callbacks given by the caller. A server or
 * client context is built through NewContext, then configured by the setters, and TLSStepHandshake
 * is called until it no longer reports that it would block. Only then do sending, receiving and
 * the close notify work, which IsReady enforces. During the handshake mbedTLS calls back into the
 * context to move bytes, fetch a certificate and judge the peer; that verdict is stored in the
 * context and returned when the handshake ends.
 */
#include "Modules/TLS/TLSContext.h"

#include <cstring>

#include <mbedtls/debug.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/ssl_ciphersuites.h>
#include <mbedtls/x509_crt.h>

#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSInternal.h"
#include "Runtime/Allocator/Memory.h"

// mbedTLS keeps pointers to this structure and to its members: the config refers to the chains,
// the key and the suite list, and the callbacks receive the context as user data. It must
// therefore stay at one address until TLSDestroyContext.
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
    // Serves both ends: a server asks it when a client names a host, a client when the server
    // requests a certificate.
    TLSCertificateProviderCallback provider;
    void* providerUserData;
    uint32_t verifyResult;              // kTLSVerifyNotDone until the peer was judged
    TLSContextVerifyCallback verifier;
    void* verifierUserData;
    TLSTraceCallback trace;
    void* traceUserData;
    // Set once a close notify was received or fully sent; IsReady then refuses further traffic.
    uint8_t closed;
    mbedtls_x509_crt* peerChain;        // while and after it is verified
    int* cipherSuites;                  // own copy, 0-terminated
    int endpoint;
};

namespace
{
const size_t kKeyExportBufferSize = 5679;
// Suite identifiers are 16 bits wide, so this value cannot collide with a real one.
const uint32_t kInvalidSuiteId = 0xFFFFFF;

// The callback reports through its own state, which is translated into mbedTLS's convention: a
// negative code for failure, otherwise the byte count. WANT_WRITE makes mbedTLS keep the pending
// data for a later call; the other errors all become -1 and reach the caller as kTLSErrorInternal.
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

// The counterpart for reading. A count of 0 is passed on unchanged, and mbedTLS takes it as the
// end of the connection.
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
    // Findings on the upper certificates are dropped, since the CA chain set in NewContext is
    // empty and mbedTLS could not trust them anyway. The leaf's answer stands for the whole chain.
    if (depth != 0)
    {
        *flags = 0;
        return 0;
    }
    TLSContext& context = *static_cast<TLSContext*>(data);
    context.peerChain = certificate;
    TLSErrorState state = TLSErrorStateCreate();
    uint32_t answer;
    // The leaf's handle also leads to the certificates the peer sent along, through its next
    // links, so either judge sees the whole chain. A server has no expected name and passes
    // kNoName, which leaves the name check out.
    if (context.verifier != nullptr)
        answer = context.verifier(context.verifierUserData, RefOf(certificate), &state);
    else
        answer = TLSVerifyChainWithSystemRoots(RefOf(certificate), context.expectedName,
            context.expectedName != nullptr ? context.expectedNameLength : kNoName, nullptr, nullptr, &state);
    // An error raised while judging outweighs the answer. It is stored as fatal, and the code
    // returned below breaks off the handshake.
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
    // The provider keeps ownership of both objects. mbedTLS stores only the pointers, so they must
    // stay alive as long as the connection uses them.
    context.provider(context.providerUserData, &context, name, nameLength, nullptr, 0, &chainRef, &keyRef, &state);
    if (!IsClean(&state) || chainRef == kTLSInvalidHandle || keyRef == kTLSInvalidHandle || chainRef == 0 || keyRef == 0)
        return false;
    *chain = ChainFromRef(chainRef);
    *key = reinterpret_cast<mbedtls_pk_context*>(keyRef);
    return true;
}

// Called by mbedTLS when the client's hello names a server. The pair set here applies to this
// handshake only and takes the place of the one from TLSNewServerContext, which still serves
// clients that name no host. A nonzero return refuses the connection.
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

// Null is returned only for a reversed range or missing callbacks. Later failures are raised in
// the state while the context is still returned, so a non-null result alone does not mean success.
TLSContext* NewContext(int endpoint, uint64_t protocolRange, const TLSStreamCallbacks* callbacks, TLSErrorState* state)
{
    // The lower half holds the minimum and the upper half the maximum: 0x0000000200000001 means 1
    // to 2.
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
    // Versions count from 0 for TLS 1.0, whereas mbedTLS's minor numbers start at 1 for it, so 2
    // becomes 3, which is TLS 1.2. TLSNegotiatedProtocol undoes the shift.
    if (minimum > kMaxProtocolVersion)
        Raise(state, kTLSErrorInvalidArgument, minimum);
    else
        mbedtls_ssl_conf_min_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(minimum + 1));
    if (maximum > kMaxProtocolVersion)
        Raise(state, kTLSErrorInvalidArgument, maximum);
    else
        mbedtls_ssl_conf_max_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(maximum + 1));
    // mbedTLS refuses a required verification when no CA chain is set at all, so an empty one is
    // given and VerifyPeer supplies the verdict.
    mbedtls_ssl_conf_ca_chain(&context->config, &shared.emptyChain, nullptr);
    mbedtls_ssl_conf_verify(&context->config, VerifyPeer, context);
    // The ssl context keeps a pointer to the config, which is why the setters can still change the
    // config after this call.
    const int setup = mbedtls_ssl_setup(&context->ssl, &context->config);
    if (setup != 0)
        Raise(state, kTLSErrorInternal, setup);
    mbedtls_ssl_set_bio(&context->ssl, context, WriteToStream, ReadFromStream, nullptr);
    return context;
}

// Raises the first reason that applies. The null test has to come first, as the later ones read
// the context.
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
        // Remembered so that later calls fail in IsReady without reaching mbedTLS again.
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
}

// Chain and key are copied into the context, so the caller may destroy its own after the call.
// Each step runs only while the state is clean, and any failure ends in the single cleanup at the
// bottom.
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
        // Writing the key out as DER and parsing it back is how the copy is made. A key whose DER
        // exceeds the buffer is refused.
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
        // Stores pointers to the two members, not copies.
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
    // The name comes with a length and perhaps no terminator, so a terminated copy is made.
    // VerifyPeer later checks the peer's certificate against it, and a client's provider receives
    // it.
    context->expectedName = static_cast<char*>(AllocateWithLabel(nameLength + 1, 16, kMemSecure, 0, "", __LINE__));
    std::memcpy(context->expectedName, serverName, nameLength);
    context->expectedName[nameLength] = '\0';
    context->expectedNameLength = nameLength;
    // Also makes the client send the name in its hello, from which a server can choose its
    // certificate.
    const int named = mbedtls_ssl_set_hostname(&context->ssl, context->expectedName);
    if (named != 0)
    {
        Raise(state, kTLSErrorInternal, named);
        TLSDestroyContext(context);
        return nullptr;
    }
    return context;
}

// For servers only, and to be called before the handshake, since the request for a certificate is
// sent during it.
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
    // Replaces the shared empty chain. With REQUIRED, a client that sends no certificate or is
    // refused fails the handshake; by default a server does not ask for one.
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
    // Only a server needs the hook; for a client TLSStepHandshake reads the provider directly. A
    // null callback removes the hook again.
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
    // The threshold is global to mbedTLS, so it affects every context in the process; 4 is the
    // most verbose level. PassTrace tolerates a null callback, which switches the output off for
    // this context.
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
    // A null callback returns the judgement to the system's trust.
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
    // All entries are checked before anything changes, so a refused list leaves the previous one
    // in use.
    for (size_t index = 0; index < count; ++index)
    {
        if (suites[index] == kInvalidSuiteId)
        {
            Raise(state, kTLSErrorInvalidArgument);
            return;
        }
    }
    // mbedTLS keeps the pointer and reads up to a 0, so the context needs its own array with one
    // extra entry: two suites take three ints.
    int* list = static_cast<int*>(AllocateWithLabel((count + 1) * sizeof(int), 16, kMemSecure, 0, "", __LINE__));
    for (size_t index = 0; index < count; ++index)
        list[index] = static_cast<int>(suites[index]);
    list[count] = 0;
    mbedtls_ssl_conf_ciphersuites(&context->config, list);
    // Freed only after the config points to the new list.
    FreeWithLabel(context->cipherSuites, kMemSecure);
    context->cipherSuites = list;
}

uint32_t TLSNegotiatedCipherSuite(TLSContext* context, TLSErrorState* state)
{
    if (!IsReady(context, state))
        return kInvalidSuiteId;
    const char* name = mbedtls_ssl_get_ciphersuite(&context->ssl);
    // mbedTLS offers the negotiated suite by name, which is looked up to get its number. 0 means
    // that there is no name.
    return name != nullptr ? static_cast<uint32_t>(mbedtls_ssl_get_ciphersuite_id(name)) : 0;
}

uint32_t TLSNegotiatedProtocol(TLSContext* context, TLSErrorState* state)
{
    if (!IsReady(context, state))
        return 3;
    const int minor = context->ssl.minor_ver;
    // Minor version 3, TLS 1.2, gives 2. The value 3 stands for unknown and is also what a context
    // that is not ready returns.
    return minor >= 1 && minor <= 3 ? static_cast<uint32_t>(minor - 1) : 3;
}

// Runs as many steps as the stream allows. When it would block, the progress stays in the ssl
// context, and a further call with a clean state goes on from there. After the end it only returns
// the stored verdict.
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
        // The pair has to be in place before the step that sends the client's certificate.
        // client_auth is nonzero only if the server asked for one, so the provider is not bothered
        // otherwise.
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
    // Still kTLSVerifyNotDone when no peer certificate was judged, as for a server that did not
    // ask for one.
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
    // A length of 0 returns 0 without an error, but only after the context has passed its checks.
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
    // May take fewer bytes than given, so the caller sends the rest in a further call. After a
    // would-block error mbedTLS expects the same data and length again.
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
    // Marked as closed only when the alert has gone out; after a would-block error the call can be
    // repeated.
    if (result == 0)
        context->closed = 1;
    else if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        Raise(state, kTLSErrorWouldBlock, result);
    else
        Raise(state, kTLSErrorInternal, result);
}

// Accepts null. Chains and keys from a provider are not freed here, as the context only borrowed
// them.
void TLSDestroyContext(TLSContext* context)
{
    if (context == nullptr)
        return;
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_x509_crt_free(&context->caChain);
    // Released before the config it points to. Freeing the config drops only its references, so
    // the key, chains and suite list are each freed separately.
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    FreeWithLabel(context->expectedName, kMemSecure);
    FreeWithLabel(context->cipherSuites, kMemSecure);
    FreeWithLabel(context, kMemSecure);
}
