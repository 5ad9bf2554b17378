/*
 * Counts live objects in atomic counters: construction raises the process-wide count and the
 * shared census, if there is one, and destruction lowers both.
 */
#include "Platform/Metal/MTLObject.h"

namespace
{
std::atomic<int64_t> s_ProcessLiveObjects = 0;
}

MTLObject::MTLObject(std::shared_ptr<std::atomic<int64_t>> census)
    : m_Census(std::move(census))
{
    ++s_ProcessLiveObjects;
    if (m_Census != nullptr)
        ++*m_Census;
}

MTLObject::~MTLObject()
{
    --s_ProcessLiveObjects;
    if (m_Census != nullptr)
        --*m_Census;
}

int64_t MTLObject::ProcessLiveObjectCount()
{
    return s_ProcessLiveObjects.load();
}
