#pragma once

// What the key, certificate and context operations share: the one random generator, error
// raising, secure blocks, scratch memory and handles. Shared by the module's own files only.
#include <cstring>
#include <limits>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/x509_crt.h>

#include "Modules/TLS/TLSErrorState.h"
#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Allocator/Memory.h"

const size_t kStackTextLimit = 2000;
const uint32_t kMaxProtocolVersion = 2;
const size_t kNoName = std::numeric_limits<size_t>::max();

struct TLSSharedRandom
{
    mbedtls_x509_crt emptyChain;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    int seedResult;
};

TLSSharedRandom& GetSharedRandom();

bool IsClean(const TLSErrorState* state);
void Raise(TLSErrorState* state, uint32_t code, int64_t nativeCode = 0);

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

inline mbedtls_x509_crt* ChainFromRef(uint64_t reference) { return reinterpret_cast<mbedtls_x509_crt*>(reference); }
inline uint64_t RefOf(const void* object) { return reinterpret_cast<uint64_t>(object); }
inline bool HoldsCertificate(const mbedtls_x509_crt* certificate) { return certificate != nullptr && certificate->raw.p != nullptr; }

bool ParseChainInto(mbedtls_x509_crt& target, uint64_t chainRef);
