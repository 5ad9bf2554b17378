#include "Modules/TLS/TLSInterface.h"

#include <mbedtls/ctr_drbg.h>

#include "Modules/TLS/TLSInternal.h"
#include "Modules/TLS/TLSThreading.h"

namespace
{
const size_t kRandomPieceSize = 1024;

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
