#pragma once

#include <cstdint>

// One camera's level-of-detail state: culling keeps a node of LOD group g only where the group's
// active mask shares a bit with the node's LOD mask.
struct LODDataSet
{
    const uint8_t* activeMasks;  // indexed by LOD group index; bit k: level k is active
    uint32_t groupCount;         // entries of activeMasks
    uint32_t selectionFlags;     // owned by the LOD selection
};

// Selects the level of detail of LOD groups; the quality settings set its bias and the level
// selection starts at. Main thread only.
class LODGroupManager
{
public:
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }

private:
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

// Creates the manager (engine start) and destroys it (shutdown).
void InitializeLODGroupManager();
void CleanupLODGroupManager();
// Null when the manager does not exist.
LODGroupManager* GetLODGroupManager();
