#pragma once

// Private keys and certificate chains, handed out as handles, and the verification of chains.
#include <cstddef>
#include <cstdint>

#include "Modules/TLS/TLSErrorState.h"

struct mbedtls_pk_context;
struct mbedtls_x509_crt;

typedef uint32_t (*TLSVerifyCallback)(void* userData, uint64_t certificateRef, uint32_t verifyResult, TLSErrorState* state);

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

// The password passed for a key parsed without one, so that an encrypted key fails with a
// password error rather than being read unprotected.
const char* GetTLSPlaceholderKeyPassword();
