#pragma once

#include <cstdint>

// Read buffers for clip data handed to the media framework. Eight size classes of 128 KiB to
// 16 MiB; a released buffer waits in its class for the next read of that class, and buffers left
// idle are freed by a timer that ticks once a second while any buffer is idle.

constexpr uint32_t kVideoReadBufferClasses = 8;
constexpr uint64_t kVideoReadBufferSmallest = 0x20000;

// The read size for a video track: its bits per frame (data rate over frame rate, as an unsigned
// 32-bit value) rounded to the nearer power of two, kept within 128 KiB and 16 MiB.
uint64_t ChunkSizeFor(double bitsPerFrame);

// A buffer of the size class of n bytes (label Video, alignment 16): the last one released in
// that class, or a new one.
void* AcquireVideoReadBuffer(uint64_t n);
// Gives a buffer back to its class; n is the size it was acquired with.
void ReleaseVideoReadBuffer(void* buffer, uint64_t n);

// One tick of the trim timer: frees the buffers idle for too long, then ages the rest.
void TrimVideoReadBuffers();

// Observation for tests and statistics.
uint32_t VideoReadBufferClassOf(uint64_t n);
int32_t IdleVideoReadBufferCount();
uint64_t VideoReadBuffersAllocated();  // buffers allocated since start, all classes
bool VideoReadBufferTimerRunning();
