/*
 * The `()` after the array value-initialises it, so new buffers start all zero.
 */
#include "Platform/Metal/MTLBuffer.h"

MTLBuffer::MTLBuffer(std::shared_ptr<std::atomic<int64_t>> census, uint64_t length, uint64_t options)
    : MTLObject(std::move(census))
    , m_Length(length)
    , m_Options(options)
    , m_Bytes(new uint8_t[length]())
{
}
