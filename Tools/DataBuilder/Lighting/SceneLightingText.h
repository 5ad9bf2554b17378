#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3f.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Lighting/SceneGIText.h"

class GameObject;
class LightProbes;
class LightmapSettings;
struct ColorRGBAf;
struct SphericalHarmonicsL2;
class Light;

// What the scene's lighting lines take from the description they are read in.
struct SceneLightingTextScene
{
    // A new object of the level, made by make under the instance id of the level's next local id
    // and listed with its objects; null when make gives none.
    std::function<Object*(const std::function<Object*(InstanceID id)>& make)> produce;
    // The object the lines that add components add to; null before any.
    std::function<GameObject*()> current;
    // The level's objects as far as they are read: the lights and render settings the probes are
    // baked from at the end.
    const std::vector<DataFolderObject>* level = nullptr;
    // Where the scene's real-time GI data files go; empty when the scene has no GI folder.
    std::string giFolder;
    // The built-in cube, which the GI line's surfaces draw.
    InstanceID boxMesh = 0;
};

// The scene-text lines of the level's lighting (Content/Scenes/README.md): "lightprobes", a grid of
// light probes whose coefficients are baked from the level's ambient colour and lights once the
// whole description is read, kept with the level's lightmap settings; "gi", the level's real-time
// GI system (SceneGIText), mapped in those settings; "reflectionprobe", a real-time reflection
// probe added to the object before it.
class SceneLightingText
{
public:
    explicit SceneLightingText(SceneLightingTextScene scene) : m_Scene(std::move(scene)) {}

    // Whether the line is one of these.
    static bool Reads(const std::string& kind);
    // One line, at its line number; false with cause set.
    bool ReadLine(const std::string& kind, std::istringstream& words, int32_t line, std::string& cause);
    // Bakes the probes and builds the GI system; false, with error "line: cause", when they
    // cannot be stored.
    bool Finish(std::string& error);

private:
    bool ReadLightProbes(std::istringstream& words, int32_t line, std::string& cause);
    bool ReadReflectionProbe(std::istringstream& words, std::string& cause);
    LightProbes* BakeProbes(std::string& cause) const;
    LightmapSettings* ProduceLightmapSettings() const;
    bool FinishGI(LightmapSettings& settings, const LightProbes* probes, std::string& error) const;

    SceneLightingTextScene m_Scene;
    SceneGIText m_GI;
    int32_t m_ProbesLine = 0;  // of the lightprobes line; 0 without one
    Vector3f m_Corner { 0.0f, 0.0f, 0.0f };  // the grid's lowest probe
    int32_t m_Side = 0;        // probes along each axis
    float m_Spacing = 0.0f;
};

// The light a probe at the position receives: the flat ambient colour and each of the lights, as
// the render loops add a light to a renderer's spherical harmonics.
// The lights' render-side records must hold their world matrices.
void BakeLightProbe(const Vector3f& position, const ColorRGBAf& ambient, const std::vector<Light*>& lights, SphericalHarmonicsL2& sh);
