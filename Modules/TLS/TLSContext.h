#pragma once

// A TLS endpoint, client or server, over the caller's stream callbacks.
#include <cstddef>
#include <cstdint>

#include "Modules/TLS/TLSErrorState.h"

struct TLSContext;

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

typedef uint32_t (*TLSContextVerifyCallback)(void* userData, uint64_t chainRef, TLSErrorState* state);
typedef void (*TLSCertificateProviderCallback)(void* userData, TLSContext* context, const char* name, size_t nameLength,
    const uint64_t* reserved0, size_t reserved1, uint64_t* chainRef, uint64_t* keyRef, TLSErrorState* state);
typedef void (*TLSTraceCallback)(void* userData, TLSContext* context, const char* text, size_t textLength);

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
