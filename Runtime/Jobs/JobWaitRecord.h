#pragma once

#include "Runtime/Threads/Semaphore.h"

// What a sleeping waiter blocks on. A wake-up record hung on the awaited group points here and
// is signalled when the group completes.
struct JobWaitRecord
{
    Semaphore semaphore;
};

// The calling thread's record, created on first need and kept for the rest of the thread's
// life; null before the engine's static initialisers have run, after their clean-up, or when
// memory runs out.
JobWaitRecord* GetJobWaitRecord();
