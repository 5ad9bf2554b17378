#pragma once

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"

// Tests of where engine blocks live (which pool holds them, what a label's totals say) have
// nothing to check in builds that serve every engine block from the system heap.
#define SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP()                                          \
    if (kMemoryManagerUsesSystemHeap)                                                               \
    GTEST_SKIP() << "engine blocks come from the system heap in this build"
