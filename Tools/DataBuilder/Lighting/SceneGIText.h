#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/Hash128.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

class EnlightenSceneMapping;
class MeshRenderer;
struct GISystemLayout;

// What the GI line takes from the description it is read in.
struct SceneGITextScene
{
    const std::vector<DataFolderObject>* level = nullptr;  // the level's objects, all read
    std::string giFolder;                 // where the scene's GI data files go; empty: nowhere
    InstanceID boxMesh = 0;               // the built-in cube the surfaces are drawn with
    std::vector<Vector3f> probePositions;  // the level's light probes, empty without
};

// The scene-text line "gi NAME SIZE OBJECT FACE [OBJECT FACE]..." (Content/Scenes/README.md): one
// real-time GI system of SIZE x SIZE output texels over the named boxes, each given a square tile
// of the system whose texels sample the box's FACE (+x, -x, +y, -y, +z or -z of its own axes),
// and one probe set over the level's light probes when it has them.
class SceneGIText
{
public:
    // The line's words after "gi", at its line number; false with cause set.
    bool ReadLine(std::istringstream& words, int32_t line, std::string& cause);
    bool HasSystem() const { return m_Line != 0; }
    int32_t GetLine() const { return m_Line; }
    // The probe set's data hash, which the light probes list; zero without a system.
    Hash128 GetProbeSetHash(const std::string& giFolder) const;

    // Once the whole description is read: writes the system's (and probe set's) data files into
    // the scene's GI folder, fills the mapping, gives each box its tile (its dynamic lightmap
    // index and scale-offset) and a cube whose second texture coordinates are its first, a new
    // object of the level that produce makes under the id it hands make. False, with the cause,
    // for a name that finds no box, or files that cannot be written.
    bool Finish(const SceneGITextScene& scene, const std::function<Object*(const std::function<Object*(InstanceID id)>& make)>& produce,
                EnlightenSceneMapping& mapping, std::string& cause) const;

private:
    struct Surface
    {
        std::string object;
        int32_t face = 0;  // the cube's faces in order +x, -x, +y, -y, +z, -z
    };

    // The OBJECT FACE pairs, none named twice; false, with the cause, for none or a bad pair.
    static bool ReadSurfaces(std::istringstream& words, std::vector<Surface>& surfaces, std::string& cause);
    // A hash of the scene's GI folder name, the system's name and what it names.
    Hash128 NamedHash(const std::string& giFolder, const char* what) const;
    bool FindRenderers(const SceneGITextScene& scene, std::vector<MeshRenderer*>& renderers, std::string& cause) const;
    // The surface's tile: its sample points in the layout, its renderer in the mapping, the
    // renderer's lightmap index, scale-offset and mesh.
    void MapSurface(const SceneGITextScene& scene, int32_t index, MeshRenderer& renderer, InstanceID lightmapCube, GISystemLayout& layout,
                    EnlightenSceneMapping& mapping) const;
    // The probe set over the scene's light probes, when it has some: its files and its mapping.
    bool WriteProbeSet(const SceneGITextScene& scene, EnlightenSceneMapping& mapping) const;

    int32_t m_Line = 0;  // of the gi line; 0 without one
    std::string m_Name;
    int32_t m_Size = 0;
    std::vector<Surface> m_Surfaces;
};

// The tile of surface index among count in a system of size texels: its texels (first x, first y,
// side) and the scale-offset that takes the surface's 0 to 1 coordinates from its first texel's
// centre to its last one's, so that filtering never reaches a neighbouring tile.
struct GITile
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t side = 0;
    float scaleOffset[4] = { 1, 1, 0, 0 };
};
GITile LayOutGITile(int32_t index, int32_t count, int32_t size);
