#pragma once

#include <cstddef>

#include <rapidjson/fwd.h>

// The memory of JSON documents and of the JSON printers' and parser's stacks: every block under
// "TempAlloc", 16-byte aligned, freed as soon as its owner lets it go (not a pool). Stateless, so
// any instance frees what another allocated.
class JsonAllocator
{
public:
    static const bool kNeedFree = true;

    // Null for size 0.
    void* Malloc(size_t size);
    // Size 0 frees the block and gives null.
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    static void Free(void* block);
};

typedef rapidjson::GenericValue<rapidjson::UTF8<char>, JsonAllocator> JsonValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonAllocator, JsonAllocator> JsonDocument;
