#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// Where an object's bulk data lives outside its serialized form: a byte range of the file at
// path. An empty path means the object has no external data.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    bool operator==(const StreamingInfo& other) const
    {
        return offset == other.offset && size == other.size && path == other.path;
    }
};
