/*
 * Gives each thread its own JobWaitRecord, held under a pthread key: made on the thread's first
 * request, reused afterwards and freed when the thread ends or the key is deleted.
 */
#include "Runtime/Jobs/JobWaitRecord.h"

#include <pthread.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
pthread_key_t s_WaitRecordKey;
bool s_WaitRecordKeyCreated = false;

void DestroyWaitRecord(void* record)
{
    DeleteObjectWithLabel(static_cast<JobWaitRecord*>(record), kMemThread);
}

void CreateWaitRecordKey(void*)
{
    // If no key can be created the flag stays false, and GetJobWaitRecord then returns null on
    // every thread.
    s_WaitRecordKeyCreated = pthread_key_create(&s_WaitRecordKey, DestroyWaitRecord) == 0;
}

// Other threads free their records when they end; the calling thread's is freed here.
void DeleteWaitRecordKey(void*)
{
    if (!s_WaitRecordKeyCreated)
        return;
    s_WaitRecordKeyCreated = false;
    DestroyWaitRecord(pthread_getspecific(s_WaitRecordKey));
    // pthread_key_delete runs no destructors, hence the explicit free above.
    pthread_setspecific(s_WaitRecordKey, nullptr);
    pthread_key_delete(s_WaitRecordKey);
}

StaticInitRegistration s_WaitRecordKeyRegistration(CreateWaitRecordKey, DeleteWaitRecordKey, 0);
}

JobWaitRecord* GetJobWaitRecord()
{
    if (!s_WaitRecordKeyCreated)
        return nullptr;
    JobWaitRecord* record = static_cast<JobWaitRecord*>(pthread_getspecific(s_WaitRecordKey));
    if (record != nullptr)
        return record;
    record = NewObjectWithLabel<JobWaitRecord>(kMemThread);
    // A failed allocation is not stored, so the thread's next call tries again.
    if (record != nullptr)
        pthread_setspecific(s_WaitRecordKey, record);
    return record;
}
