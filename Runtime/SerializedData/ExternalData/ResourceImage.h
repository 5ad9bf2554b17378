#pragma once

#include <cstdint>

// A companion file of a serialized file, read whole into memory under the resource label.
class ResourceImage
{
public:
    // Reads the whole file. A failed read logs an error and keeps the (partly filled) buffer.
    explicit ResourceImage(const char* path);
    ~ResourceImage();

    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data;  // null for an empty file
    uint32_t m_Size;
};

// Companion extensions, in the order of ResourceImageGroup's slots.
enum ResourceImageKind : int32_t
{
    kResourceImageGPU = 0,        // ".resG"
    kResourceImageDefault = 1,    // ".res"
    kResourceImageStreamed = 2,   // ".resS", never loaded whole
    kResourceImageKindCount = 3,
};

// The companion images of one serialized file; each slot may be null. Whoever holds the group
// in a SerializedFile owns the images.
struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageKindCount] = {};
};
