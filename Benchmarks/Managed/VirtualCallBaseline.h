#pragma once
// The baseline that managed-call costs are measured against: a C++ virtual call that the compiler
// cannot turn into a direct one, kVirtualCallBatch calls per iteration.
#include <benchmark/benchmark.h>

constexpr int kVirtualCallBatch = 1024;

void NativeVirtualCall(benchmark::State& state);
