#include "Tools/DataBuilder/Lighting/SceneGIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Platform/GIKit/GIKitBlocks.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Data/GIDataCache.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4f.h"
#include "Tools/DataBuilder/Scenes/SceneTextTestFixture.h"

namespace
{
// A floor and a wall beside it, under a lamp, with a light-probe group.
const char kRoom[] =
    "material Stone Test/Lit 0.5 0.5 0.5 1\n"
    "object Floor Cube.fbx Stone position 0 -0.5 0 scale 8 1 8\n"
    "object Wall Cube.fbx Stone position 0 2 4.5 scale 8 4 1\n"
    "object Ball Sphere.fbx Stone position 0 1 0\n"
    "light Lamp point position 0 2 2 range 3\n"
    "light Sun directional rotation 50 0 0 bounce 0\n"
    "lightprobes -2 0 -2 2 4\n";

class SceneGITextTest : public SceneTextTest
{
protected:
    SceneGITextTest()
    {
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        m_LiveAtStart = GeoLiveAllocationCount();
    }
    ~SceneGITextTest() override
    {
        m_Cache.DropUnusedSystemData([](const Hash128&) { return false; });
        m_Cache.DropUnusedProbeSetData([](const Hash128&) { return false; });
        EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart);
    }

    core::string GIFolder() const { return core::string(m_Folder.Child("GI/Scene").c_str()); }
    template<class T>
    T* Named(const char* name) const
    {
        for (GameObject* gameObject : Objects<GameObject>())
        {
            if (std::string(gameObject->GetName()) == name)
                return static_cast<T*>(gameObject->QueryComponentByType(&T::s_TypeRecord));
        }
        return nullptr;
    }

    GIDataCache m_Cache;
    int64_t m_LiveAtStart = 0;
};

// The sample point of texel (x, y) of the system: position, then normal.
const float* SamplePointAt(const RadiosityData& data, int32_t x, int32_t y)
{
    const int32_t* texelPoints = static_cast<const int32_t*>(data.system->m_RadiosityPrecomp.m_DataStart);
    const int32_t point = texelPoints[y * data.system->m_MetaData.outputWidth + x];
    return point < 0 ? nullptr : static_cast<const float*>(data.inputWorkspace->m_InputWorkspacePrecomp.m_DataStart) + point * 6;
}
}

// The system's surfaces are mapped in the lightmap settings, one tile each: their renderers point
// at the system's atlas, with the tile's scale-offset, and draw a cube with lightmap coordinates;
// the data files in the scene's GI folder give every texel of a tile a point on the named face,
// facing out of it; the probes are one GI probe set; a light's bounce is stored.
TEST_F(SceneGITextTest, SystemOverTheNamedFacesIsWrittenAndMapped)
{
    ASSERT_TRUE(Read(std::string(kRoom) + "gi Room 32 Floor +y Wall -z\n")) << m_Error;
    ASSERT_EQ(Objects<LightmapSettings>().size(), 1u);
    LightmapSettings& settings = *Objects<LightmapSettings>()[0];
    const EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.GetSystemCount(), 1);
    ASSERT_EQ(mapping.GetAtlasCount(), 1);
    ASSERT_EQ(mapping.m_Renderers.size(), 2u);
    EXPECT_EQ(mapping.m_SystemAtlases[0].atlasSize, 32);
    EXPECT_EQ(mapping.m_Systems[0].rendererSize, 2u);

    // Two surfaces lie side by side in tiles of 16 texels, coordinates from the first texel's
    // centre to the last one's.
    MeshRenderer* floor = Named<MeshRenderer>("Floor");
    MeshRenderer* wall = Named<MeshRenderer>("Wall");
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(mapping.m_Renderers[1].renderer, wall->GetInstanceID());
    EXPECT_EQ(wall->m_LightmapIndexDynamic, 0);
    EXPECT_FLOAT_EQ(wall->m_LightmapTilingOffsetDynamic.x, 15.0f / 32.0f);
    EXPECT_FLOAT_EQ(wall->m_LightmapTilingOffsetDynamic.z, 16.5f / 32.0f);
    EXPECT_FLOAT_EQ(wall->m_LightmapTilingOffsetDynamic.w, 0.5f / 32.0f);
    EXPECT_FLOAT_EQ(mapping.m_Renderers[1].dynamicLightmapSTInSystem.z, wall->m_LightmapTilingOffsetDynamic.z);
    EXPECT_EQ(Named<MeshRenderer>("Ball")->m_LightmapIndexDynamic, kNoLightmap);

    const Mesh* mesh = dynamic_cast<Mesh*>(Object::IDToPointer(Named<MeshFilter>("Wall")->GetMeshID()));
    ASSERT_NE(mesh, nullptr);
    uint32_t stride0 = 0, stride1 = 0;
    const uint8_t* uv0 = mesh->GetVertexData().GetChannelPointer(kVertexChannelTexCoord0, 0, stride0);
    const uint8_t* uv1 = mesh->GetVertexData().GetChannelPointer(kVertexChannelTexCoord0 + 1, 0, stride1);
    ASSERT_NE(uv1, nullptr);
    for (uint32_t vertex = 0; vertex < 24; ++vertex)
        EXPECT_EQ(std::memcmp(uv0 + vertex * stride0, uv1 + vertex * stride1, 8), 0) << vertex;
    EXPECT_EQ(Named<MeshFilter>("Floor")->GetMeshID(), mesh->GetInstanceID());

    const Hash128 dataHash = mapping.m_Systems[0].radiositySystemHash;
    ASSERT_TRUE(m_Cache.LoadSystemInputWorkspace(GIFolder(), dataHash));
    ASSERT_TRUE(m_Cache.LoadSystemCore(GIFolder(), dataHash));
    ASSERT_TRUE(m_Cache.LoadSystemMaterialData(GIFolder(), dataHash));
    const RadiosityData& data = *m_Cache.FindSystemData(dataHash);
    EXPECT_EQ(data.system->m_MetaData.outputWidth, 32);
    EXPECT_EQ(data.system->guid.A, mapping.m_Systems[0].inputSystemHash.hashData.u64[0]);
    EXPECT_EQ(data.system->guid.B, mapping.m_Systems[0].inputSystemHash.hashData.u64[1]);
    // The floor's top at y = 0 from x, z = -4 to 4, facing up; the wall's south face at z = 4,
    // y from 0 to 4, facing south; texels outside both tiles see nothing.
    const float* floorCorner = SamplePointAt(data, 0, 0);
    const float* floorFar = SamplePointAt(data, 15, 15);
    const float* wallMiddle = SamplePointAt(data, 16 + 7, 7);
    ASSERT_NE(floorCorner, nullptr);
    ASSERT_NE(wallMiddle, nullptr);
    EXPECT_NEAR(floorCorner[1], 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(floorCorner[0]), 4.0f, 1e-5f);
    EXPECT_NEAR(floorFar[0], -floorCorner[0], 1e-5f);
    EXPECT_NEAR(floorCorner[4], 1.0f, 1e-5f);
    EXPECT_NEAR(wallMiddle[2], 4.0f, 1e-5f);
    EXPECT_GT(wallMiddle[1], 0.0f);
    EXPECT_LT(wallMiddle[1], 4.0f);
    EXPECT_NEAR(wallMiddle[5], -1.0f, 1e-5f);
    EXPECT_EQ(SamplePointAt(data, 5, 20), nullptr);
    EXPECT_EQ(data.materialData->m_ClusterMaterials.m_Length, 2 * 16);

    ASSERT_EQ(mapping.GetProbesetCount(), 1);
    ASSERT_TRUE(m_Cache.LoadProbeSet(GIFolder(), mapping.m_Probesets[0]));
    EXPECT_EQ(m_Cache.FindProbeSetData(mapping.m_Probesets[0])->positions->size(), 8u);
    const LightProbes& probes = *Objects<LightProbes>()[0];
    ASSERT_EQ(probes.m_Data.m_ProbeSets.size(), 1u);
    EXPECT_EQ(probes.m_Data.m_ProbeSets[0].m_Hash, mapping.m_Probesets[0]);
    EXPECT_EQ(probes.m_Data.m_ProbeSets[0].m_Size, 8);
    // Real-time GI brings the probes the ambient light (0.21 to 0.26 here): the probe beyond the
    // lamp's range bakes next to nothing in its L0 and L1 terms.
    ASSERT_EQ(probes.m_Data.m_Positions[0].x, -2.0f);
    Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
    probes.m_BakedCoefficients[0].GetShaderConstants(constants);
    for (const Vector4f& constant : { constants[0], constants[1], constants[2] })
        EXPECT_LT(std::max({ std::fabs(constant.x), std::fabs(constant.y), std::fabs(constant.z), std::fabs(constant.w) }), 0.01f);

    EXPECT_EQ(Named<Light>("Sun")->GetLightData().bounceIntensity, 0.0f);
    EXPECT_EQ(Named<Light>("Lamp")->GetLightData().bounceIntensity, 1.0f);
}

// Malformed GI lines and surfaces that are no boxes of the level are refused with the line.
TEST_F(SceneGITextTest, MalformedLinesAndUnknownSurfacesAreRefused)
{
    const char* const form = "a gi line takes NAME SIZE and OBJECT FACE pairs (FACE +x, -x, +y, -y, +z or -z)";
    // The room's description takes lines 1 to 7.
    const struct
    {
        std::string lines;
        int32_t line;
        std::string cause;
    } cases[] = {
        { "gi Room 32\n", 8, form },
        { "gi Room\n", 8, form },
        { "gi Room 32 Floor\n", 8, form },
        { "gi Room 32 Floor up\n", 8, form },
        { "gi Room 48 Floor +y\n", 8, "a GI system's size is a power of two, 16 to 256" },
        { "gi Room 512 Floor +y\n", 8, "a GI system's size is a power of two, 16 to 256" },
        { "gi Room 16 Floor +y Wall -z Floor -y\n", 8, "gi: Floor is named twice" },
        { "gi Room 16 A +y B +y C +y D +y E +y\n", 8, "a GI system of size 16 has too few texels for 5 surfaces" },
        { "gi Room 32 Floor +y\ngi Hall 32 Wall -z\n", 9, "a scene has one GI system" },
        { "gi Room 32 Door +y\n", 8, "gi: no object is named Door" },
        { "gi Room 32 Ball +y\n", 8, "gi: Ball is no Cube.fbx object" },
        { "gi Room 32 Wall -z\nobject Wall Cube.fbx Stone\n", 8, "gi: several objects are named Wall" },
        { "light Glow point bounce -1\n", 8, "cannot read \"light Glow point bounce -1\"" },
    };
    for (const auto& [lines, line, cause] : cases)
    {
        EXPECT_FALSE(Read(std::string(kRoom) + lines)) << lines;
        EXPECT_EQ(m_Error, m_Folder.Child("Scene.txt:" + std::to_string(line) + ": " + cause)) << lines;
        DestroySceneTextObjects(m_Objects.made);
        m_Objects = SceneTextObjects();
    }
}

// A scene's GI data needs the folder the build gives it.
TEST_F(SceneGITextTest, ASceneWithoutAGIFolderIsRefused)
{
    m_GIFolder.clear();
    EXPECT_FALSE(Read(std::string(kRoom) + "gi Room 32 Floor +y\n"));
    EXPECT_EQ(m_Error, m_Folder.Child("Scene.txt:8: gi: the scene's GI data has no folder"));
}
