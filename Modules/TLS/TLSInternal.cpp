#include "Modules/TLS/TLSInternal.h"

#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Threads/SpinLock.h"

namespace
{
SpinLock s_SharedRandomLock;
TLSSharedRandom* s_SharedRandom = nullptr;
}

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

namespace
{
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
}

bool IsClean(const TLSErrorState* state)
{
    return state != nullptr && state->magic == kTLSErrorStateMagic && state->code == kTLSErrorNone;
}

void Raise(TLSErrorState* state, uint32_t code, int64_t nativeCode)
{
    if (!IsClean(state))
        return;
    state->code = code;
    state->nativeCode = nativeCode;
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
