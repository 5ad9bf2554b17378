#pragma once

class Mutex;

// mbedTLS's mutex as the engine provides it through the alternative threading layer: a record
// holding an engine Mutex under label "Secure".
struct TLSThreadingMutex
{
    Mutex* mutex;
};

// The four callbacks of the alternative threading layer. Lock and unlock answer the layer's
// mutex error (-30) for a missing mutex.
void TLSMutexInit(TLSThreadingMutex* record);
void TLSMutexFree(TLSThreadingMutex* record);
int TLSMutexLock(TLSThreadingMutex* record);
int TLSMutexUnlock(TLSThreadingMutex* record);

enum : int
{
    kTLSThreadingMutexError = -30,
};
