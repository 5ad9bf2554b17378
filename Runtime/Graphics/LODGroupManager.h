#pragma once

#include <cstdint>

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
