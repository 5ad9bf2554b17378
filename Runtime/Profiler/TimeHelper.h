#pragma once

#include <cstdint>

// The high-resolution clock: the platform's tick counter and its conversion to nanoseconds.
uint64_t GetHighResolutionTicks();
// Ticks times the platform timebase (read once at start-up); 0 while the timebase is unknown.
uint64_t TicksToNanoseconds(uint64_t ticks);
// The conversion with a given timebase, in unsigned 64-bit arithmetic; 0 when denominator is 0.
uint64_t ConvertTicksToNanoseconds(uint64_t ticks, uint32_t numerator, uint32_t denominator);
