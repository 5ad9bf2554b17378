/*
 * Checks on a real OpenGL ES device that a single manager Step first fills a custom render texture
 * with its initialisation colour and then draws an update zone over it. The fixture writes a
 * one-pass zone shader into a temporary data folder, loads it back through the persistent manager
 * and registers it with the script mapper. The test then builds the texture, material, zone and
 * manager by hand, steps once and compares all 64 pixels. Teardown releases users before the
 * things they use.
 */
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
// Draws each zone of the batch as a quad in pixel space, in green.
const char* const kZoneProgram =
    "#ifdef VERTEX\n"
    "#version 300 es\n"
    "uniform highp vec4 CustomRenderTextureCenters[16];\n"
    "uniform highp vec4 CustomRenderTextureSizesAndRotations[16];\n"
    "uniform highp vec4 _CustomRenderTextureInfo;\n"
    "void main()\n"
    "{\n"
    "    const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));\n"
    "    int zone = gl_VertexID / 6;\n"
    "    vec2 texel = CustomRenderTextureCenters[zone].xy + corners[gl_VertexID % 6] * CustomRenderTextureSizesAndRotations[zone].xy * 0.5;\n"
    "    gl_Position = vec4(texel / _CustomRenderTextureInfo.xy * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "#version 300 es\n"
    "precision highp float;\n"
    "layout(location = 0) out vec4 out_Color;\n"
    "void main()\n"
    "{\n"
    "    out_Color = vec4(0.0, 1.0, 0.0, 1.0);\n"
    "}\n"
    "#endif\n";

// The shader is written under this local ID and looked up by it again, so both uses must agree.
const int64_t kZoneShaderID = 90101;

class CustomRenderTextureGLTest : public CurrentGfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        CurrentGfxDeviceGLESFixture::SetUp();
        // The base fixture may skip or leave no device; then nothing below is made, and TearDown
        // has to cope with null members.
        if (m_Device == nullptr || IsSkipped())
            return;
        m_Caps = std::make_unique<ScopedCaps>();
        AllowTestRenderTextures();
        // Must exist before LoadZoneShader, which ends by adding the shader to it.
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
        LoadZoneShader();
    }
    void TearDown() override
    {
        if (m_Device != nullptr && IsGfxDevice())
        {
            RenderTexture::SetActive(nullptr);
            // The manager goes first because its lists hold plain pointers to the custom texture,
            // which in turn refers to the render texture and material in m_Objects.
            m_Manager.reset();
            m_Custom.reset();
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
            if (m_Shader != nullptr)
                Object::DestroySingleObject(m_Shader);
            // Null when SetUp returned early, so there is no written file to unload.
            if (m_Writer != nullptr)
                GetPersistentManager().UnloadStream(m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str(), true);
            GetPersistentManager().UnloadStream(kBuiltinResourcesBindingPath, true);
        }
        m_Mapper.reset();
        m_Caps.reset();
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // A failed ASSERT here returns from this function only; SetUp still finishes normally, and
    // gtest then skips the test body.
    void LoadZoneShader()
    {
        BuiltinShaderPass pass;
        pass.program = kZoneProgram;
        pass.zTest = 8;
        pass.zWrite = 0;
        pass.cull = 0;
        BuiltinShaderDescription description;
        description.localID = kZoneShaderID;
        description.name = "Test/CustomZone";
        description.passes.push_back(pass);
        m_Writer = std::make_unique<DataFolderWriter>(m_Folder.Path());
        {
            // The set's objects stand in for the file while it is written; the shader is loaded afterwards.
            BuiltinShaderSet set;
            set.Add({ description }, kBuiltinResourcesBindingPath);
            ASSERT_TRUE(m_Writer->WriteDefaultResources(set.GetObjects()));
        }
        // The remap comes before the lookup, so that the built-in path leads to the file just
        // written.
        GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
        m_Shader = PPtr<Shader>(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, kZoneShaderID));
        ASSERT_NE(m_Shader, nullptr);
        m_Mapper->Get().AddShader(*m_Shader);
    }

    std::unique_ptr<ScopedCaps> m_Caps;
    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    // Declared before m_Writer and so destroyed after it, which keeps the folder alive as long as
    // the writer.
    TemporaryFolder m_Folder;
    std::unique_ptr<DataFolderWriter> m_Writer;
    Shader* m_Shader = nullptr;
    std::unique_ptr<CustomRenderTextureManager> m_Manager;
    std::unique_ptr<CustomRenderTexture> m_Custom;
    std::vector<Object*> m_Objects;
};
}

TEST_F(CustomRenderTextureGLTest, APixelZoneGetsTheUpdateColourAndTheRestKeepsTheInitialisationColour)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(texture);
    texture->Reset();
    RenderTextureDescriptor descriptor = texture->GetDescriptor();
    descriptor.width = descriptor.height = 8;
    descriptor.depthFormat = 0;
    texture->SetRenderTextureDesc(descriptor);
    Material* material = Material::CreateMaterial(m_Shader, 0);
    m_Objects.push_back(material);

    m_Custom = std::make_unique<CustomRenderTexture>(*texture);
    m_Custom->material = PPtr<Material>(material);
    m_Custom->initializationColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    m_Custom->updateZoneSpace = CustomRenderTexture::kZoneSpacePixel;
    CustomRenderTextureUpdateZone zone;
    // The zone spans x 1 to 3 and y 3 to 7. The vertex shader maps x = 1 to 1 / 8 * 2 - 1 = -0.75
    // and x = 3 to -0.25, so the texel centres 1.5 and 2.5 are covered.
    zone.center = Vector3f(2.0f, 5.0f, 0.5f);
    zone.size = Vector3f(2.0f, 4.0f, 1.0f);  // texels 1-2 across, 3-6 up
    m_Custom->updateZones.push_back(zone);
    m_Manager = std::make_unique<CustomRenderTextureManager>();
    m_Manager->Add(*m_Custom);
    // No update is queued here, so the green can only come from one that UpdateFrame lists during
    // the Step.
    m_Manager->QueueInitialize(*m_Custom);
    // Recording starts before the Step, and any entry logged from here on fails the test.
    LogRecorder log;
    m_Manager->Step(0.0f);
    for (const RecordedLogEntry& entry : log.entries)
        ADD_FAILURE() << entry.message;

    // The update pass puts the previously active target back, so the texture is made current again
    // for reading.
    RenderTexture::SetActive(texture);
    for (int32_t y = 0; y < 8; ++y)
    {
        for (int32_t x = 0; x < 8; ++x)
        {
            // Red is in the top byte and alpha in the lowest: opaque green is 0x00FF00FF, opaque
            // red 0xFF0000FF.
            const bool inside = x >= 1 && x <= 2 && y >= 3 && y <= 6;
            EXPECT_EQ(Pixel(x, y), inside ? 0x00FF00FFu : 0xFF0000FFu) << x << ", " << y;
        }
    }
}
