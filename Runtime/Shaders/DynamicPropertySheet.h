#pragma once

#include "Runtime/Shaders/ShaderPropertySheet.h"

// A temporary per-draw sheet: the base sheet's values plus a list of the property names given
// for the current draw only, under the sheet's label. Render loops make one per draw or batch,
// usually under a temporary label, and drop it afterwards.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(MemLabelId label = kMemTempAlloc) : ShaderPropertySheet(label), m_DynamicEntries(label) {}

    bool HasDynamicEntries() const override { return !m_DynamicEntries.empty(); }
    void AddDynamicEntry(int32_t name) { m_DynamicEntries.push_back(name); }
    void ClearDynamicEntries() { m_DynamicEntries.clear(); }
    const dynamic_array<int32_t>& GetDynamicEntries() const { return m_DynamicEntries; }

private:
    dynamic_array<int32_t> m_DynamicEntries;  // property ids, in the order given
};
