#pragma once

#include <algorithm>
#include <utility>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/Remapping/GenerateIDFunctor.h"

// (old instance id, new instance id), sorted by the old id.
typedef dynamic_array<std::pair<InstanceID, InstanceID> > TempRemapTable;

// Replaces each id found in the table by its new id; other ids stay as they are.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(&table) {}

    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        const auto found = std::lower_bound(m_Table->begin(), m_Table->end(), id, [](const std::pair<InstanceID, InstanceID>& entry, InstanceID key) { return entry.first < key; });
        return found != m_Table->end() && found->first == id ? found->second : id;
    }

private:
    const TempRemapTable* m_Table;
};
