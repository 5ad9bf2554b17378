#pragma once
// The collector: Boehm's conservative, non-moving, thread-aware collector with interior pointers
// recognised. Managed references on the native heap must live in handles, registered statics or
// memory from here (OrvaneGCAllocator); the engine's own heap is not scanned.
#include <cstddef>
#include <cstdint>

struct OrvaneObject;
struct OrvaneClass;

// Zeroed memory the collector scans; null when exhausted.
void* OrvaneGCAllocate(size_t size);
// Zeroed memory the collector does not scan (no references inside).
void* OrvaneGCAllocateAtomic(size_t size);
// Memory that is scanned but never collected, until OrvaneGCFree.
void* OrvaneGCAllocateUncollectable(size_t size);
void OrvaneGCFree(void* memory);
// Collector allocations the calling thread has asked for; lets a test measure its own thread.
uint64_t OrvaneThreadAllocationCount();

// Starts the collector once; registers the calling thread. Later calls do nothing.
void OrvaneCollectorInitialize();
bool OrvaneCollectorIsRunning();
// Registers the calling thread with the collector until it exits, if it was not.
void OrvaneRegisterCurrentThread();
bool OrvaneIsCurrentThreadRegistered();

// A full collection; the finalizers it finds run on the finalizer thread.
void OrvaneCollect();
// Waits until the finalizers of every object found unreachable so far have run.
void OrvaneWaitForPendingFinalizers();
void OrvaneRegisterForFinalization(OrvaneObject* object);
void OrvaneSuppressFinalize(OrvaneObject* object);
void OrvaneStartFinalizerThread();
void OrvaneStopFinalizerThread();
// True on the finalizer thread only.
bool OrvaneIsFinalizerThread();

// Keeps the collector from running while the calculation reads the heap.
void OrvaneDisableCollection();
void OrvaneEnableCollection();
