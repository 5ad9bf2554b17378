#include "Modules/TLS/TLSThreading.h"

#include <mbedtls/threading.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Threads/Mutex.h"

void TLSMutexInit(TLSThreadingMutex* record)
{
    if (record != nullptr)
        record->mutex = NewObjectWithLabel<Mutex>(kMemSecure);
}

void TLSMutexFree(TLSThreadingMutex* record)
{
    if (record == nullptr)
        return;
    DeleteObjectWithLabel(record->mutex, kMemSecure);
    record->mutex = nullptr;
}

int TLSMutexLock(TLSThreadingMutex* record)
{
    if (record == nullptr || record->mutex == nullptr)
        return kTLSThreadingMutexError;
    record->mutex->Lock();
    return 0;
}

int TLSMutexUnlock(TLSThreadingMutex* record)
{
    if (record == nullptr || record->mutex == nullptr)
        return kTLSThreadingMutexError;
    record->mutex->Unlock();
    return 0;
}

// Only a library built with the alternative threading layer takes the engine's mutexes; one
// built with its own pthread layer already protects its shared state.
#if defined(MBEDTLS_THREADING_ALT)
namespace
{
static_assert(sizeof(mbedtls_threading_mutex_t) >= sizeof(TLSThreadingMutex), "the layer's mutex holds the record");

void InstallThreading(void*)
{
    mbedtls_threading_set_alt(reinterpret_cast<void (*)(mbedtls_threading_mutex_t*)>(&TLSMutexInit),
        reinterpret_cast<void (*)(mbedtls_threading_mutex_t*)>(&TLSMutexFree),
        reinterpret_cast<int (*)(mbedtls_threading_mutex_t*)>(&TLSMutexLock),
        reinterpret_cast<int (*)(mbedtls_threading_mutex_t*)>(&TLSMutexUnlock));
}

void ReleaseThreading(void*)
{
    mbedtls_threading_free_alt();
}

StaticInitRegistration s_ThreadingRegistration(InstallThreading, ReleaseThreading, 0);
}
#endif
