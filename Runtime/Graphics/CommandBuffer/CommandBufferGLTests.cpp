/*
 * Replays recorded command buffers on a real OpenGL ES device and checks the result pixel by
 * pixel. The fixture writes a resource file holding the project's clear and copy shaders plus two
 * test shaders, registers it as the default resources, and undoes that in TearDown. Each test
 * fills a target with blue, records into the fixture's single buffer, replays it through the
 * executor or a camera event, then makes the target active again and reads it back. A pixel that
 * is still blue is therefore one that the replay did not touch.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecutor.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
// Pixels are packed as 0xRRGGBBAA: blue has 0xFF in the third byte and in alpha.
const uint32_t kBlue = 0x0000FFFFu;
const uint32_t kRed = 0xFF0000FFu;
const uint32_t kBlack = 0x000000FFu;

// Draws its positions under the device's matrices in opaque red.
BuiltinShaderDescription UnlitRedShader()
{
    BuiltinShaderPass pass;
    // One source text holds both stages, and the VERTEX or FRAGMENT define selects the half to
    // compile. With identity matrices the mesh positions are clip coordinates, which is how the
    // tests place their quads.
    pass.program =
        "#ifdef VERTEX\n#version 300 es\n"
        "uniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\n"
        "void main() { gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0)); }\n"
        "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\n"
        "layout(location = 0) out vec4 out_Color;\nvoid main() { out_Color = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n";
    pass.zTest = 8;
    pass.zWrite = 0;
    pass.cull = 0;
    BuiltinShaderDescription description;
    // LoadShaders finds a shader in the written file by this id, so each description in the set
    // needs its own.
    description.localID = 90101;
    description.name = "Test/UnlitRed";
    description.passes.push_back(pass);
    return description;
}

// Draws like UnlitRedShader, only where the stencil is 0.
BuiltinShaderDescription RedWhereStencilZeroShader()
{
    BuiltinShaderDescription description = UnlitRedShader();
    description.localID = 90102;
    description.name = "Test/RedWhereStencilZero";
    // The read mask of 255 compares all eight stencil bits with the reference 0, so a pixel
    // holding 1 is rejected.
    description.passes[0].stencilValues = { { "stencilref", 0 }, { "stencilcomp", 3 }, { "stencilreadmask", 255 } };
    return description;
}

// Command buffers on the OpenGL ES device, with the project's clear and copy shaders loaded from
// default resources the data builder wrote, and a camera whose events run them.
class CommandBufferGLTest : public CurrentGfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        CurrentGfxDeviceGLESFixture::SetUp();
        // Everything below needs a device, so a missing device or a skipped test ends the set-up
        // here.
        if (m_Device == nullptr || IsSkipped())
            return;
        m_Caps = std::make_unique<ScopedCaps>();
        AllowTestRenderTextures();
        CreateBuiltinTextures();
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
        LoadShaders();
        m_Buffer = NewObjectWithLabel<RenderingCommandBuffer>(kMemRenderer, kMemRenderer);
        m_Buffer->SetName("Pixels");
    }

    // Takes things down from the users to what they use: the buffer, the render targets and the
    // camera's object first, then materials and shaders, and last the resource file that the
    // shaders were loaded from.
    void TearDown() override
    {
        if (m_Device != nullptr && IsGfxDevice())
        {
            m_Buffer->Release();
            // No target may still be active while the pool and the textures in m_Objects are
            // destroyed.
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().ReleaseAll();
            if (m_GameObject != nullptr)
                DestroyObjectImmediate(m_GameObject);
            // The copy material is not in m_Objects, so it is destroyed here, ahead of the copy
            // shader, which is.
            if (Material* material = GetBlitMaterial(kBlitCopy))
                Object::DestroySingleObject(material);
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
            Shader::ReleaseDefaultShaders();
            GetBuiltinResourceManager().DestroyAllResources();
            // SetPathRemap made the binding path stand for the written file, so the stream is
            // unloaded under both names.
            GetPersistentManager().UnloadStream(m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str(), true);
            GetPersistentManager().UnloadStream(kBuiltinResourcesBindingPath, true);
            // The registry is left as start-up fills it, over the process's own default
            // resources: emptied, it would answer every later look-up with nothing.
            GetDefaultResourcesPaths(GetFileSystem().GetCurrentDirectory());
            GetBuiltinResourceManager().RegisterBuiltinResources();
            CleanupBuiltinTextures();
        }
        // These lie outside the device check because resetting an empty pointer does nothing. They
        // go in the reverse order of their creation.
        m_Mapper.reset();
        m_Caps.reset();
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // Writes four shaders to a default-resources file in the temporary folder, points the binding
    // path at it and loads each one back by path and local id.
    void LoadShaders()
    {
        std::vector<BuiltinShaderDescription> builtins;
        std::string error;
        ASSERT_TRUE(ReadBuiltinShaderList(kShaderFolder, "BuiltinShaders.txt", builtins, error)) << error;
        std::vector<BuiltinShaderDescription> descriptions;
        for (const BuiltinShaderDescription& shader : builtins)
        {
            if (shader.name == "Hidden/BlitCopy" || shader.name == "Hidden/Internal-Clear")
                descriptions.push_back(shader);
        }
        // Both shaders are looked up by name, so one renamed in the list is caught here and not
        // later by a failing draw.
        ASSERT_EQ(descriptions.size(), 2u);
        descriptions.push_back(UnlitRedShader());
        descriptions.push_back(RedWhereStencilZeroShader());
        m_Writer = std::make_unique<DataFolderWriter>(m_Folder.Path());
        {
            // The set lives only until the file is written, so the shaders used by the tests come
            // out of the file and not from these objects.
            BuiltinShaderSet set;
            set.Add(descriptions, kBuiltinResourcesBindingPath);
            ASSERT_TRUE(m_Writer->WriteDefaultResources(set.GetObjects()));
        }
        // The remap has to be in place before the look-ups below, which ask for the binding path.
        GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, m_Writer->PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
        // The clear shader is found as a built-in resource, the others by name.
        GetBuiltinResourceManager().RegisterBuiltinResources();
        for (const BuiltinShaderDescription& description : descriptions)
        {
            Shader* shader = PPtr<Shader>(GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, description.localID));
            ASSERT_NE(shader, nullptr) << description.name;
            // Adding the shader to the mapper is what lets the tests find theirs with FindShader.
            m_Mapper->Get().AddShader(*shader);
            // The clear shader belongs to the built-in resources, which TearDown destroys as a
            // whole. Listing it here as well would destroy it twice.
            if (description.name != "Hidden/Internal-Clear")
                m_Objects.push_back(shader);
        }
        ASSERT_NE(GetClearShader(), nullptr);
    }

    // depthFormat 2 gives the target a depth and stencil buffer.
    RenderTexture* MakeTarget(int32_t size, int32_t depthFormat = 0)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        // The descriptor is read after Reset, so the fields that are not set here keep the values
        // Reset gave them.
        RenderTextureDescriptor descriptor = texture->GetDescriptor();
        descriptor.width = descriptor.height = size;
        descriptor.depthFormat = depthFormat;
        texture->SetRenderTextureDesc(descriptor);
        // EXPECT is used because the ASSERT macros work only in functions that return void.
        EXPECT_TRUE(texture->Create());
        m_Objects.push_back(texture);
        return texture;
    }

    // Call this once per test: a second call would overwrite m_GameObject, and TearDown would no
    // longer destroy the first object.
    Camera* MakeCamera()
    {
        m_GameObject = MakeGameObject("Eye");
        return static_cast<Camera*>(AddComponentByType(*m_GameObject, &Camera::s_TypeRecord, nullptr, nullptr));
    }

    std::unique_ptr<ScopedCaps> m_Caps;
    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    TemporaryFolder m_Folder;
    std::unique_ptr<DataFolderWriter> m_Writer;
    // Shaders, targets, materials and meshes for TearDown to destroy. A test adds whatever it
    // creates itself; the camera's object is kept apart.
    std::vector<Object*> m_Objects;
    GameObject* m_GameObject = nullptr;
    // Holds the reference from creation, which TearDown releases. An event that has the buffer
    // attached holds another.
    RenderingCommandBuffer* m_Buffer = nullptr;
    ShaderPassContext m_Context;
};
}

// The viewport starts at x = 1 and is 3 wide, so it covers columns 1 to 3. OpenGL ES does not
// limit a clear to the viewport, so a plain device clear would turn column 0 red too.
TEST_F(CommandBufferGLTest, AClearFromColumnOneIsDrawnAndLeavesColumnZero)
{
    RenderTexture* target = MakeTarget(4);
    RenderTexture::SetActive(target);
    ClearColor(0.0f, 0.0f, 1.0f);
    // Set on the device and not recorded: the test relies on the replay starting with the viewport
    // it finds.
    m_Device->SetViewport(RectInt(1, 0, 3, 4));
    m_Buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    CommandBufferExecutor::ExecuteOnce(*m_Buffer, m_Context, nullptr, RenderingCommandBuffer::kGraphicsQueue);

    // Made active again so that Pixel reads this target, whatever the replay left bound.
    RenderTexture::SetActive(target);
    for (int32_t y = 0; y < 4; ++y)
    {
        EXPECT_EQ(Pixel(0, y), kBlue) << "row " << y << m_Console->Text();
        for (int32_t x = 1; x < 4; ++x)
            EXPECT_EQ(Pixel(x, y), kRed) << x << ", " << y;
    }
}

// The drawn stencil clear writes 0 inside the viewport only: a full-target draw that passes where
// the stencil is 0 then covers columns 1 to 3 and leaves column 0 (still 1) as it was.
TEST_F(CommandBufferGLTest, AStencilClearFromColumnOneIsDrawnAndLeavesColumnZero)
{
    RenderTexture* target = MakeTarget(4, 2);
    RenderTexture::SetActive(target);
    // Runs before the narrow viewport is set and fills the whole target: colour blue, depth 1,
    // stencil 1.
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 1);
    Material* red = Material::CreateMaterial(ScriptMapper::FindShader("Test/RedWhereStencilZero"), 0);
    m_Objects.push_back(red);
    Mesh* quad = CreateTestQuad(-1.0f, -1.0f, 2.0f);   // all of clip space
    m_Objects.push_back(quad);
    Matrix4x4f identity;
    identity.SetIdentity();

    m_Device->SetViewport(RectInt(1, 0, 3, 4));
    m_Buffer->ClearRenderTarget(kGfxClearStencil, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Being recorded, this takes effect after the clear. The quad then covers all four columns,
    // and the stencil test alone keeps column 0 blue.
    m_Buffer->SetViewport(Rectf(0, 0, 4, 4));
    m_Buffer->SetViewProjectionMatrices(&identity, &identity);
    m_Buffer->DrawMesh(quad, identity, red, 0, 0, nullptr);
    CommandBufferExecutor::ExecuteOnce(*m_Buffer, m_Context, nullptr, RenderingCommandBuffer::kGraphicsQueue);

    RenderTexture::SetActive(target);
    for (int32_t y = 0; y < 4; ++y)
    {
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(x, y), x == 0 ? kBlue : kRed) << x << ", " << y << m_Console->Text();
    }
}

// The quad spans -1 to 0 in clip space, which is pixels 0 and 1 of the 4 x 4 temporary. The blit
// maps the temporary one to one onto the scene's corner, so scene pixel (1, 1) ends red, (3, 3)
// black and (5, 5) blue.
TEST_F(CommandBufferGLTest, ABufferOnACameraEventDrawsIntoATemporaryAndBlitsItIntoACorner)
{
    Camera* camera = MakeCamera();
    RenderTexture* scene = MakeTarget(8);
    RenderTexture::SetActive(scene);
    ClearColor(0.0f, 0.0f, 1.0f);
    Material* red = Material::CreateMaterial(ScriptMapper::FindShader("Test/UnlitRed"), 0);
    m_Objects.push_back(red);
    Mesh* quad = CreateTestQuad(-1.0f, -1.0f, 1.0f);   // the lower left quarter of clip space
    m_Objects.push_back(quad);

    // The temporary (4 x 4) is cleared black and gets the quad in its lower left 2 x 2; the
    // scene's lower left 4 x 4 receives the temporary.
    const int32_t scratch = [] { FastPropertyName name; name.Init("_CornerScratch"); return name.index; }();
    RenderTextureDescriptor descriptor;
    descriptor.width = descriptor.height = 4;
    descriptor.depthFormat = 0;
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Buffer->GetTemporaryRT(scratch, descriptor, 0, false);
    m_Buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(scratch), 0, -1, 0);
    m_Buffer->ClearRenderTarget(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    m_Buffer->SetViewProjectionMatrices(&identity, &identity);
    m_Buffer->DrawMesh(quad, identity, red, 0, 0, nullptr);
    m_Buffer->SetRenderTarget(RenderTargetIdentifier::Object(scene->GetInstanceID()), 0, -1, 0);
    // Limits the blit to the corner. Its destination is the current active target, so the scene
    // stays bound with this viewport.
    m_Buffer->SetViewport(Rectf(0, 0, 4, 4));
    m_Buffer->Blit(RenderTargetIdentifier::Temporary(scratch), RenderTargetIdentifier::Builtin(kBuiltinRTCurrentActive), nullptr, -1,
        Vector2f(1, 1), Vector2f(0, 0));
    m_Buffer->ReleaseTemporaryRT(scratch);
    // Attaching stores the buffer itself; its commands run only when the event fires on the next
    // line.
    camera->GetRenderEvents().AddCommandBuffer(kCameraEventAfterForwardOpaque, m_Buffer, 1);
    camera->FireCameraEvent(kCameraEventAfterForwardOpaque, m_Context, nullptr);

    RenderTexture::SetActive(scene);
    for (int32_t y = 0; y < 8; ++y)
    {
        for (int32_t x = 0; x < 8; ++x)
        {
            const uint32_t expected = x < 4 && y < 4 ? (x < 2 && y < 2 ? kRed : kBlack) : kBlue;
            EXPECT_EQ(Pixel(x, y), expected) << x << ", " << y << m_Console->Text();
        }
    }
    // A temporary still lent here would mean that the recorded release had not run.
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), 0u);
}
