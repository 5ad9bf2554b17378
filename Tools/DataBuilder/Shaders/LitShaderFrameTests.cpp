// Frames of the project's lit surface shader ("Vorel/Lit", Content/Shaders) drawn by the camera on
// the OpenGL ES device on Mesa and on the Metal device, whose stand-in GPU runs the Metal twins
// through the game's stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/Stages/MTLGameStages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/SharedExponentColor.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/LoadedBuiltinShaders.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
constexpr int32_t kFrameSize = 32;
constexpr uint16_t kNoLightmap = 0xFFFF;

// The real-time lightmap: a 4 x 4 texture, clamped, whose left half is dark and whose right half
// holds the light kLightmapLight, in either of the GI's encodings (kGIOutputRGBM: RGBM of range 5,
// kGIOutputRGB9E5: shared exponents). The box's faces have second texture coordinates from 0.4 to
// 0.6, which its layout (kBoxLightmapST) moves into the right half's inner columns (0.7 to 0.9
// across), so that it reads that light however the texture is filtered; unmoved, or read from a
// missing channel (0, 0, moved to 0.3), they would read the dark half or a blend.
constexpr int32_t kGIOutputRGBM = 4;
constexpr int32_t kGIOutputRGB9E5 = 22;
const uint8_t kLightmapRGBM[4] = { 255, 128, 64, 13 };
const Vector3f kLightmapLight(13.0f / 255.0f * 5.0f, 128.0f / 255.0f * 13.0f / 255.0f * 5.0f, 64.0f / 255.0f * 13.0f / 255.0f * 5.0f);
const Vector4f kBoxLightmapST(1.0f, 1.0f, 0.3f, 0.0f);
const float kBoxColor[3] = { 0.4f, 0.45f, 0.5f };
// The flat ambient's grey, as the project's colour space gives it to the programs.
constexpr float kFlatAmbient = 0.2f;

// One RGB frame, first row the bottom.
using Frame = std::vector<uint8_t>;

Quaternionf AboutAxis(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}

// The cube of the default resources with its faces' texture coordinates, squeezed to 0.4-0.6, in
// the second set, where the lit shader reads the real-time lightmap.
Mesh* MakeLightmappedCube()
{
    const PrimitiveGeometry geometry = MakePrimitiveGeometry(kPrimitiveCube);
    std::vector<float> uvs;
    for (const PrimitiveVertex& vertex : geometry.vertices)
        uvs.insert(uvs.end(), { 0.4f + 0.2f * vertex.uv[0], 0.4f + 0.2f * vertex.uv[1] });
    Mesh* mesh = MakePrimitiveMesh(kPrimitiveCube);
    mesh->SetUV(1, uvs.data(), 2, uint32_t(geometry.vertices.size()));
    return mesh;
}

// The light the lightmap's texel holds, as the GI encoded it: RGBM's colour times alpha times 5, or
// the shared-exponent value; brought to the colour space's power as the loops' decode values ask
// (exponent).
Vector3f LightmapTexelLight(int32_t outputFormat, float exponent)
{
    ColorRGBAf light;
    if (outputFormat == kGIOutputRGB9E5)
        light = UnpackRGB9E5(PackRGB9E5(kLightmapLight.x, kLightmapLight.y, kLightmapLight.z));
    else
    {
        const float scale = kLightmapRGBM[3] / 255.0f * 5.0f;
        light = ColorRGBAf(kLightmapRGBM[0] / 255.0f * scale, kLightmapRGBM[1] / 255.0f * scale, kLightmapRGBM[2] / 255.0f * scale, 1.0f);
    }
    return Vector3f(std::pow(light.r, exponent), std::pow(light.g, exponent), std::pow(light.b, exponent));
}

// Two boxes of "Vorel/Lit" side by side under flat ambient light and a sun, before a camera that
// renders them into a render texture, on the engine's current device; the left box may have the
// real-time lightmap. Made by Build, destroyed by Destroy (or by the destructor after a failed
// Build) before the device goes.
class LitBoxesScene
{
public:
    ~LitBoxesScene()
    {
        if (m_Mapper != nullptr)
            Destroy();
    }

    // With the lightmap in the GI's output format (kGIOutputRGBM or kGIOutputRGB9E5), the boxes of
    // the named lit shader; with trilight, the ambient's sky, equator and ground of three colours.
    // Call with ASSERT_NO_FATAL_FAILURE.
    void Build(int32_t outputFormat, const char* shaderName = "Vorel/Lit", bool trilight = false)
    {
        m_SavedOutputFormat = GetGIOutputTextureFormat();
        SetGIOutputTextureFormat(outputFormat);
        GetBuiltinResourceManager().RegisterBuiltinResources();
        CreateBuiltinTextures();
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
        m_RenderSettings = std::make_unique<ScopedManager<RenderSettings, kRenderSettingsSlot>>();
        m_Lightmaps = std::make_unique<ScopedManager<LightmapSettings, kLightmapSettingsSlot>>();
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(LoadedBuiltinShaders::FromList(VOREL_CONTENT_FOLDER "/Shaders", [](const std::string& name) {
            return name == "Vorel/Lit" || name == "Vorel/ProbeLit" || name == "Hidden/Internal-DeferredShading" || name == "Hidden/Internal-StencilWrite" || name == "Hidden/Internal-Clear"
                || name == "Hidden/Internal-DeferredReflections" || name == "Hidden/Internal-CombineDepthNormals" || name == "Hidden/InternalErrorShader"
                || name == "Hidden/Internal-PrePassLighting";
        })));
        GraphicsSettings& graphics = m_Graphics->Get();
        graphics.GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-DeferredShading"));
        graphics.GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-DeferredReflections"));
        graphics.GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-PrePassLighting"));
        RenderSettings& ambient = m_RenderSettings->Get();
        ambient.m_AmbientMode = trilight ? kAmbientTrilight : kAmbientFlat;
        ambient.m_AmbientSkyColor = trilight ? ColorRGBAf(0.45f, 0.1f, 0.1f, 1.0f) : ColorRGBAf(kFlatAmbient, kFlatAmbient, kFlatAmbient, 1.0f);
        ambient.m_AmbientEquatorColor = ColorRGBAf(0.1f, 0.4f, 0.1f, 1.0f);
        ambient.m_AmbientGroundColor = ColorRGBAf(0.1f, 0.1f, 0.5f, 1.0f);

        ASSERT_NO_FATAL_FAILURE(MakeLightmap(outputFormat));
        ASSERT_NO_FATAL_FAILURE(MakeCamera());
        AddSun();
        m_Cube = MakeLightmappedCube();
        m_Objects.push_back(m_Cube);
        Material* material = Material::CreateMaterial(ScriptMapper::FindShader(shaderName), 0);
        ASSERT_NE(material, nullptr);
        m_Objects.push_back(material);
        FastPropertyName color;
        color.Init("_Color");
        material->SetColor(color.index, ColorRGBAf(kBoxColor[0], kBoxColor[1], kBoxColor[2], 1.0f));
        // The left half of the frame shows the lit box, the right half its neighbour.
        m_Lit = AddBox("Lit", material, Vector3f(-0.75f, 0.0f, 2.6f));
        AddBox("Unlit", material, Vector3f(0.75f, 0.0f, 2.6f));
    }

    void Destroy()
    {
        DestroyCameraScene(m_GameObjects, m_Objects);
        m_Shaders.Unload();
        CleanupBuiltinTextures();
        SetGIOutputTextureFormat(m_SavedOutputFormat);
        m_Quality.reset();
        m_Graphics.reset();
        m_Lightmaps.reset();
        m_RenderSettings.reset();
        m_Mapper.reset();
    }

    // One render of the camera on the path, the left box with the real-time lightmap or without.
    Frame Render(int32_t path, bool lightmapped)
    {
        m_Lit->m_LightmapIndexDynamic = lightmapped ? 0 : kNoLightmap;
        m_Camera->SetRenderingPath(path);
        m_Camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, nullptr);
        RenderTexture::SetActive(m_Target);
        Image pixels(kFrameSize, kFrameSize, kTexFormatRGBA32);
        EXPECT_TRUE(GetGfxDevice().ReadPixels(pixels, 0, 0, kFrameSize, kFrameSize, 0, 0));
        Frame rgb;
        for (int32_t pixel = 0; pixel < kFrameSize * kFrameSize; ++pixel)
            rgb.insert(rgb.end(), pixels.GetImageData() + pixel * 4, pixels.GetImageData() + pixel * 4 + 3);
        return rgb;
    }

private:
    void MakeLightmap(int32_t outputFormat)
    {
        Texture2D* lightmap = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(lightmap);
        const bool sharedExponent = outputFormat == kGIOutputRGB9E5;
        ASSERT_TRUE(lightmap->InitTexture(4, 4, sharedExponent ? kTexFormatRGB9E5 : kTexFormatRGBA32, 0, 1, -1, nullptr));
        ImageReference pixels;
        ASSERT_TRUE(lightmap->GetPixelsRaw(pixels, 0, 0));
        const uint32_t lit = sharedExponent ? PackRGB9E5(kLightmapLight.x, kLightmapLight.y, kLightmapLight.z)
                                            : uint32_t(kLightmapRGBM[0]) | uint32_t(kLightmapRGBM[1]) << 8 | uint32_t(kLightmapRGBM[2]) << 16 | uint32_t(kLightmapRGBM[3]) << 24;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
            {
                const uint32_t texel = column < 2 ? 0u : lit;
                std::memcpy(pixels.GetRowPtr(row) + column * 4, &texel, 4);
            }
        lightmap->SetColorSpaceFlag(0);
        lightmap->SetWrapMode(1);  // clamped, as the GI clamps its atlases
        lightmap->ApplyPixelChanges(false, false);
        const LightmapTextureIDs entry { lightmap->GetTextureID(), GetBlackTextureID(), TextureID() };
        m_Lightmaps->Get().SetRealtimeLightmaps(&entry, 1);
    }

    void MakeCamera()
    {
        m_Target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Target->Reset();
        RenderTextureDescriptor descriptor = m_Target->GetDescriptor();
        descriptor.width = descriptor.height = kFrameSize;
        m_Target->SetRenderTextureDesc(descriptor);
        m_Objects.push_back(m_Target);
        ASSERT_TRUE(m_Target->Create());
        GameObject* eye = MakeGameObject("Eye");
        m_GameObjects.push_back(eye);
        m_Camera = static_cast<Camera*>(AddComponentByType(*eye, &Camera::s_TypeRecord, nullptr, nullptr));
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetHDR(false);
        m_Camera->SetTargetTexture(m_Target);
    }

    void AddSun()
    {
        GameObject* object = MakeGameObject("Sun");
        m_GameObjects.push_back(object);
        object->QueryTransform()->SetLocalRotation(AboutAxis(Vector3f(1.0f, 0.0f, 0.0f), 50.0f) * AboutAxis(Vector3f(0.0f, 1.0f, 0.0f), -30.0f));
        Light* sun = static_cast<Light*>(AddComponentByType(*object, &Light::s_TypeRecord, nullptr, nullptr));
        sun->SetType(kLightDirectional);
        sun->SetColor(ColorRGBAf(1.0f, 0.95f, 0.9f, 1.0f));
        sun->SetIntensity(0.5f);
    }

    // A box turned to show the camera three faces, each at its own angle to the sun.
    MeshRenderer* AddBox(const char* name, Material* material, const Vector3f& position)
    {
        GameObject* object = MakeGameObject(name);
        m_GameObjects.push_back(object);
        Transform* transform = object->QueryTransform();
        transform->SetPosition(position);
        transform->SetLocalRotation(AboutAxis(Vector3f(1.0f, 0.0f, 0.0f), 25.0f) * AboutAxis(Vector3f(0.0f, 1.0f, 0.0f), 35.0f));
        static_cast<MeshFilter*>(AddComponentByType(*object, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(m_Cube);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
        renderer->m_LightmapIndexDynamic = kNoLightmap;
        renderer->m_LightmapTilingOffsetDynamic = kBoxLightmapST;
        return renderer;
    }

    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    std::unique_ptr<ScopedManager<RenderSettings, kRenderSettingsSlot>> m_RenderSettings;
    std::unique_ptr<ScopedManager<LightmapSettings, kLightmapSettingsSlot>> m_Lightmaps;
    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    LoadedBuiltinShaders m_Shaders;
    int32_t m_SavedOutputFormat = 22;
    RenderTexture* m_Target = nullptr;
    Camera* m_Camera = nullptr;
    Mesh* m_Cube = nullptr;
    MeshRenderer* m_Lit = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// The frames of one device: each path without the lightmap, with it, and without it again.
struct PathFrames
{
    Frame before;
    Frame lightmapped;
    Frame after;
    Vector4f decode;  // the real-time lightmap's decode values while they were drawn: y the colour space's power
    float ambient = 0.0f;  // the flat ambient the programs were given
    int32_t outputFormat = 0;
};

struct DeviceFrames
{
    PathFrames forward;
    PathFrames deferred;
};

// Renders every frame the test compares on the current device with the lightmap in the output
// format, the deferred path first, before any forward frame has drawn; empty when the device
// cannot draw the deferred path or sample the format.
void RenderDeviceFrames(int32_t outputFormat, DeviceFrames& frames)
{
    const bool sampled = outputFormat != kGIOutputRGB9E5 || GetGraphicsCaps().IsFormatSupported(73, 0, 0);  // 73: shared exponents
    if (!GetGraphicsCaps().hasDeferredShading || !sampled)
        return;
    LitBoxesScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Build(outputFormat));
    for (auto [path, out] : { std::make_pair(kRenderingPathDeferred, &frames.deferred), std::make_pair(kRenderingPathForward, &frames.forward) })
    {
        out->before = scene.Render(path, false);
        out->lightmapped = scene.Render(path, true);
        out->after = scene.Render(path, false);
        out->decode = LightmapSettings::GetRealtimeLightmapDecodeValues();
        out->ambient = GetActiveColorSpace() == 1 ? GammaToLinearSpace(kFlatAmbient) : kFlatAmbient;
        out->outputFormat = outputFormat;
    }
    scene.Destroy();
}

// The OpenGL ES device made the engine's current one, run inside the Metal fixture.
class CurrentGLESDevice : public CurrentGfxDeviceGLESFixture
{
public:
    void TestBody() override {}

    void Run(const std::function<void()>& render)
    {
        SetUp();
        if (m_Device != nullptr)
        {
            AllowTestRenderTextures();
            render();
        }
        TearDown();
    }
};

class LitShaderFrames : public GfxDeviceMetalTest
{
protected:
    // Runs render on OpenGL ES, then on Metal (the argument says which). OpenGL ES first: its
    // device changes the process's caps, which its own scope restores.
    void OnBothDevices(const std::function<void(bool metal)>& render)
    {
        {
            CurrentGLESDevice device;
            device.Run([&render] { render(false); });
        }
        EnableMetalSoftwareDraws(m_MTLDevice);
        MTLRegisterGameStages();
        Create();
        render(true);
    }

    // The frames of each output format on both devices.
    void RenderBoth(const std::vector<int32_t>& outputFormats, std::vector<DeviceFrames>& gl, std::vector<DeviceFrames>& metal)
    {
        gl.resize(outputFormats.size());
        metal.resize(outputFormats.size());
        OnBothDevices([&](bool onMetal) {
            for (size_t index = 0; index < outputFormats.size(); ++index)
                RenderDeviceFrames(outputFormats[index], (onMetal ? metal : gl)[index]);
        });
    }

    static int32_t Difference(const Frame& a, const Frame& b, size_t pixel)
    {
        int32_t difference = 0;
        for (size_t channel = 0; channel < 3; ++channel)
            difference = std::max(difference, std::abs(int32_t(a[pixel * 3 + channel]) - int32_t(b[pixel * 3 + channel])));
        return difference;
    }

    // The lightmapped frame lights the left box's pixels with the decoded texel in place of the flat
    // ambient, by the box's colour times their difference (within 3 of 255 on 99 % of them), and
    // leaves every other pixel as it was; the frame without the lightmap drawn after it is the one
    // before, to the bit.
    static void ExpectLightmapContribution(const PathFrames& frames, const char* what)
    {
        ASSERT_EQ(frames.before.size(), size_t(kFrameSize * kFrameSize * 3)) << what;
        EXPECT_EQ(frames.after, frames.before) << what;
        const Vector3f light = LightmapTexelLight(frames.outputFormat, frames.decode.y);
        const float ambient = frames.ambient;
        const float expected[3] = { 255.0f * kBoxColor[0] * (light.x - ambient), 255.0f * kBoxColor[1] * (light.y - ambient), 255.0f * kBoxColor[2] * (light.z - ambient) };
        size_t boxPixels = 0, close = 0, changedElsewhere = 0;
        for (int32_t y = 0; y < kFrameSize; ++y)
            for (int32_t x = 0; x < kFrameSize; ++x)
            {
                const size_t pixel = size_t(y * kFrameSize + x);
                const uint8_t* before = &frames.before[pixel * 3];
                const uint8_t* lit = &frames.lightmapped[pixel * 3];
                const bool onBox = before[0] != 0 || before[1] != 0 || before[2] != 0;
                if (!onBox || x >= kFrameSize / 2)
                {
                    changedElsewhere += Difference(frames.before, frames.lightmapped, pixel) != 0 ? 1 : 0;
                    continue;
                }
                ++boxPixels;
                bool near = true;
                for (int channel = 0; channel < 3; ++channel)
                    near = near && std::fabs(float(lit[channel]) - float(before[channel]) - expected[channel]) <= 3.0f;
                close += near ? 1 : 0;
            }
        EXPECT_GT(boxPixels, size_t(kFrameSize * kFrameSize / 10)) << what;
        EXPECT_GE(close * 100, boxPixels * 99) << what << ": " << close << " of " << boxPixels;
        EXPECT_EQ(changedElsewhere, 0u) << what;
    }

    // Within 3 of 255 on 99 % of the pixels.
    static void ExpectSameFrame(const Frame& gl, const Frame& metal, const std::string& what)
    {
        ASSERT_EQ(gl.size(), metal.size()) << what;
        const size_t pixels = gl.size() / 3;
        size_t close = 0;
        for (size_t pixel = 0; pixel < pixels; ++pixel)
            close += Difference(gl, metal, pixel) <= 3 ? 1 : 0;
        EXPECT_GE(close * 100, pixels * 99) << what << ": " << close << " of " << pixels;
    }
};
}

// A renderer with a real-time lightmap draws the lit surface's variant that reads it: on the
// forward and the deferred path, on OpenGL ES and on Metal, with the lightmap in either of the GI's
// encodings, the lightmap's light at its layout is its ambient, which the GI's solve holds (the
// flat ambient is not added again); its neighbour without one keeps its pixels, and the frame after
// the lightmap is gone is the frame before. Both devices draw the same frames.
TEST_F(LitShaderFrames, RealtimeLightmapIsTheAmbientOnBothPathsAndDevices)
{
    const std::vector<int32_t> outputFormats = { kGIOutputRGBM, kGIOutputRGB9E5 };
    std::vector<DeviceFrames> gls, metals;
    ASSERT_NO_FATAL_FAILURE(RenderBoth(outputFormats, gls, metals));
    size_t compared = 0;
    for (size_t index = 0; index < outputFormats.size(); ++index)
    {
        SCOPED_TRACE(outputFormats[index] == kGIOutputRGBM ? "RGBM" : "shared exponents");
        const DeviceFrames& gl = gls[index];
        const DeviceFrames& metal = metals[index];
        if (gl.forward.before.empty() || metal.forward.before.empty())
            continue;
        ++compared;
        for (const auto& [name, frames] : { std::make_pair("OpenGL ES", &gl), std::make_pair("Metal", &metal) })
        {
            ExpectLightmapContribution(frames->forward, (std::string(name) + " forward").c_str());
            ExpectLightmapContribution(frames->deferred, (std::string(name) + " deferred").c_str());
        }
        ExpectSameFrame(gl.forward.before, metal.forward.before, "forward without the lightmap");
        ExpectSameFrame(gl.forward.lightmapped, metal.forward.lightmapped, "forward with the lightmap");
        ExpectSameFrame(gl.deferred.before, metal.deferred.before, "deferred without the lightmap");
        ExpectSameFrame(gl.deferred.lightmapped, metal.deferred.lightmapped, "deferred with the lightmap");
    }
    if (compared == 0)
        GTEST_SKIP() << "a device cannot draw the deferred path";
}

// The probe-lit surface takes its ambient from the probes' harmonics, here the trilight ambient's
// (a red sky, a green equator, a blue ground), where the lit surface takes the flat sky colour:
// on both paths the boxes look otherwise than the lit ones, and Metal draws what OpenGL ES draws.
TEST_F(LitShaderFrames, ProbeLitSurfaceTakesTheProbesAmbientOnBothPathsAndDevices)
{
    // Per device and path: the lit boxes, then the probe-lit ones.
    std::vector<Frame> frames[2];
    OnBothDevices([&frames](bool onMetal) {
        if (!GetGraphicsCaps().hasDeferredShading)
            return;
        for (const char* shader : { "Vorel/Lit", "Vorel/ProbeLit" })
        {
            LitBoxesScene scene;
            ASSERT_NO_FATAL_FAILURE(scene.Build(kGIOutputRGBM, shader, true));
            for (int32_t path : { kRenderingPathForward, kRenderingPathDeferred })
                frames[onMetal ? 1 : 0].push_back(scene.Render(path, false));
            scene.Destroy();
        }
    });
    if (frames[0].empty() || frames[1].empty())
        GTEST_SKIP() << "a device cannot draw the deferred path";
    const char* names[4] = { "lit forward", "lit deferred", "probe-lit forward", "probe-lit deferred" };
    for (size_t index = 0; index < 4; ++index)
        ExpectSameFrame(frames[0][index], frames[1][index], names[index]);
    for (size_t path = 0; path < 2; ++path)
    {
        size_t changed = 0;
        for (size_t pixel = 0; pixel < frames[0][path].size() / 3; ++pixel)
            changed += Difference(frames[0][path], frames[0][path + 2], pixel) > 8 ? 1 : 0;
        EXPECT_GT(changed, size_t(kFrameSize * kFrameSize / 5)) << names[path + 2];
    }
}

// The light pre-pass's final pass takes the ambient the pre-pass loop stores for the frame, on
// Metal as on OpenGL ES, or with a real-time lightmap the lightmap's light: drawn before any
// forward frame (which sets the scene's other ambient constants), the pre-pass frames of the lit
// boxes, the left one without and with the lightmap, are the same on both devices and light the
// boxes as the deferred path does. The Metal device leaves the pre-pass out of its caps; the test
// turns it on to draw the Metal programs.
TEST_F(LitShaderFrames, LightPrePassFinalTakesTheFramesAmbientOrTheLightmapOnBothDevices)
{
    // Per device: the pre-pass frames without and with the lightmap, then the deferred ones.
    std::vector<Frame> frames[2];
    OnBothDevices([&frames](bool onMetal) {
        ScopedCaps caps;
        GetGraphicsCaps().hasLightPrePass = GetGraphicsCaps().hasDeferredShading;
        if (!GetGraphicsCaps().hasLightPrePass)
            return;
        LitBoxesScene scene;
        ASSERT_NO_FATAL_FAILURE(scene.Build(kGIOutputRGBM));
        for (int32_t path : { kRenderingPathLightBuffer, kRenderingPathDeferred })
            for (bool lightmapped : { false, true })
                frames[onMetal ? 1 : 0].push_back(scene.Render(path, lightmapped));
        scene.Destroy();
    });
    if (frames[0].empty() || frames[1].empty())
        GTEST_SKIP() << "a device cannot draw the light pre-pass";
    ExpectSameFrame(frames[0][0], frames[1][0], "light pre-pass");
    ExpectSameFrame(frames[0][1], frames[1][1], "light pre-pass with the lightmap");
    ExpectSameFrame(frames[0][0], frames[0][2], "light pre-pass against deferred on OpenGL ES");
    ExpectSameFrame(frames[0][1], frames[0][3], "light pre-pass against deferred with the lightmap on OpenGL ES");
    EXPECT_NE(frames[0][1], frames[0][0]) << "the lightmap changes the pre-pass frame";
}
