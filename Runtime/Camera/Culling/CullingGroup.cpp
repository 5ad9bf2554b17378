#include "Runtime/Camera/Culling/CullingGroup.h"

#include "Runtime/Containers/DynamicArray.h"

namespace
{
dynamic_array<CullingGroup*>& RegisteredGroups()
{
    static dynamic_array<CullingGroup*> s_Groups(kMemCulling);
    return s_Groups;
}
}

CullingGroup::CullingGroup()
{
    RegisteredGroups().push_back(this);
}

CullingGroup::~CullingGroup()
{
    dynamic_array<CullingGroup*>& groups = RegisteredGroups();
    for (size_t index = 0; index < groups.size(); ++index)
    {
        if (groups[index] != this)
            continue;
        groups[index] = groups.back();
        groups.pop_back();
        break;
    }
    if (groups.empty())
        groups.clear_dealloc();
}

uint32_t CullingGroup::GetRegisteredCount()
{
    return static_cast<uint32_t>(RegisteredGroups().size());
}
