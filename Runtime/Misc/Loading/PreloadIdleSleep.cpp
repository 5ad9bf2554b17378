/*
 * Blocks the calling thread; SleepForSeconds takes seconds, hence 0.01.
 */
#include "Runtime/Misc/Loading/PreloadIdleSleep.h"

#include "Runtime/Threads/ThreadUtility.h"

void PreloadIdleSleep()
{
    SleepForSeconds(0.01);
}
