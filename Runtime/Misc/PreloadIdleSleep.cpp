/*
 * Puts the calling thread to sleep for about 10 ms.
 */
#include "Runtime/Misc/PreloadIdleSleep.h"

#include "Runtime/Threads/ThreadUtility.h"

void PreloadIdleSleep()
{
    SleepForSeconds(0.01);
}
