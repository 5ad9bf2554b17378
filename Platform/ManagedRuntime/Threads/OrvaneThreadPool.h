#pragma once
// A few runtime threads that run queued work, for asynchronous delegate calls. Work must keep
// any managed object it needs reachable (a GC handle), since the queue lives on the native heap.

void OrvaneThreadPoolQueue(void (*work)(void* userData), void* userData);
// Runs what is queued, then ends the threads; the next queued work starts them again.
void OrvaneThreadPoolStop();
