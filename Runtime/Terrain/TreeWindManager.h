#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class FixedBlockPool;
class TreeWind;

// Advances every listed tree wind once per frame from the active wind zones. Whoever owns a tree
// lists its wind here and sets the changed flag while the wind should move; the manager only
// processes what its lists hold. One instance from start-up to shutdown; main thread only.
class TreeWindManager
{
public:
    struct WindEntry
    {
        TreeWind* wind;
        bool changed;
    };

    struct LocalWindEntry
    {
        TreeWind* wind;
        Vector3f position;  // where the spherical zones are asked
        bool changed;
    };

    TreeWindManager();

    // The summed wind of the directional zones, computed once per time.
    Vector3f GetGlobalWind(float time);
    void Update(float time);

    // The property-layout hashes of the full and of the light set of wind vectors.
    uint32_t GetFullLayoutHash() const { return m_FullLayoutHash; }
    uint32_t GetLightLayoutHash() const { return m_LightLayoutHash; }

    dynamic_array<WindEntry> winds;
    dynamic_array<LocalWindEntry> localWinds;

    // Makes the pool and the manager and installs the per-frame update; Destroy undoes it.
    static void Create();
    static void Destroy();

private:
    void BuildPropertyLayouts();

    Vector3f m_GlobalWind = Vector3f(0.0f, 0.0f, 0.0f);
    float m_GlobalWindTime = -1.0f;
    float m_LastUpdateTime = -1.0f;
    uint32_t m_FullLayoutHash = 0;
    uint32_t m_LightLayoutHash = 0;
};

// Null before Create and after Destroy.
TreeWindManager* GetTreeWindManager();
// The pool of TreeWind blocks; null outside the manager's life.
FixedBlockPool* GetTreeWindPool();
// Turns a wind vector into a direction and magnitude: a vector of magnitude up to 1e-6 keeps
// the wind's current target direction with magnitude 0. Then advances the wind to time.
void ApplyWindToTree(TreeWind& wind, const Vector3f& windVector, float time);
