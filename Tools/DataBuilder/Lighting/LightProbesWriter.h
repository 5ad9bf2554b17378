#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/LightProbes.h"

// A baked light-probe asset made in code, for fixtures and the sample game: the probe cloud with
// its tessellation as the baker produced it, one lighting sample per probe and, when given, one
// occlusion record per probe. The object is made by the class factory; the caller adds it to a
// SerializedFileWriter and destroys it.
struct LightProbesSource
{
    std::string name;
    std::vector<Vector3f> positions;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;                 // per probe; zero for inner probes
    std::vector<SphericalHarmonicsL2> coefficients;  // per probe
    std::vector<LightProbeOcclusion> occlusion;     // empty: unoccluded probes
    std::vector<ProbeSetIndex> probeSets;           // empty: one set of every probe
    std::vector<ProbeSetHashAndIndex> untessellatedSets;
};

// Null, with the reason in error, when the source breaks the rules the look-ups rely on (the
// asset would load with no cells). id, when not 0, is the instance id the asset is made under.
LightProbes* CreateLightProbes(const LightProbesSource& source, std::string& error, InstanceID id = 0);
