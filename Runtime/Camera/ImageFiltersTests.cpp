/*
 * Checks blits and image-effect chains by what they ask of the device, not by pixels: a recording
 * device keeps the draws and a recording callback keeps the textures each effect was handed. The
 * fixture installs its own device and script mapper, and tests register shaders with a chosen
 * number of passes, so the count of draws shows what ran. Shaders, textures and materials go into
 * one list that teardown destroys before the mapper and the device. A second fixture adds a game
 * object with three labelled components for the chains.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

namespace
{
// Bits 1 and 2 of the mask match the two program slots filled below, each with one default
// sub-program. Keep the mask and the slots in step when adding another.
SerializedPass PlainPass(const char* name)
{
    SerializedPass pass;
    pass.m_State.m_Name = name;
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram plain;
    pass.m_Programs[1].m_SubPrograms.push_back(plain);
    pass.m_Programs[2].m_SubPrograms.push_back(plain);
    return pass;
}

// Records draws and makes a plain program of every kind, so test passes apply.
class BlitRecordingDevice : public DrawRecordingDevice
{
public:
    // Ignores its arguments and returns a new program on each call, so the empty sub-programs of
    // PlainPass are enough for a pass to be applied.
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

class ImageFiltersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // On a skip m_Device stays null. TearDown and the derived fixture test for that, so a
        // device made elsewhere is neither used nor destroyed.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<BlitRecordingDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
    }
    void TearDown() override
    {
        // The objects go first, while the mapper that knows the shaders and the device they were
        // made on still exist. TearDown also runs after a skipped SetUp, hence the null check on
        // the device.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        m_Mapper.reset();
        if (m_Device != nullptr)
            DestroyGfxDevice();
    }

    // A registered shader whose first sub-shader has passCount passes.
    Shader* Register(const char* name, int32_t passCount)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        // The parsed form is filled in place before CreateRuntimeShader turns it into a usable
        // shader, so passes have to be added above that call.
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = name;
        SerializedSubShader subShader;
        for (int32_t index = 0; index < passCount; ++index)
            subShader.m_Passes.push_back(PlainPass(index == 0 ? "First" : "Next"));
        parsed.m_SubShaders.push_back(subShader);
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        // Makes the shader findable by name, which is how the built-in blit materials get theirs.
        // Registering one in the middle of a test therefore affects later blits.
        m_Mapper->Get().AddShader(*shader);
        m_Objects.push_back(shader);
        return shader;
    }

    // Sets the format but does not call Create, which is enough where draws are only recorded. The
    // depth test passes 1 to get a depth source; the other callers pass 0.
    RenderTexture* MakeTexture(int32_t colorFormat)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetColorFormat(colorFormat);
        m_Objects.push_back(texture);
        return texture;
    }

    // The blit materials made by earlier calls go with the test's objects.
    void CollectBlitMaterials()
    {
        // Asks for each index because the tests don't track which materials were made. An index
        // whose shader is not registered gives null and an error, which the recorder takes in.
        // Call this once per test, after the blits: a second call would list the same materials
        // again and TearDown would destroy them twice.
        for (int32_t index = 0; index < kBuiltinBlitMaterialCount; ++index)
        {
            LogRecorder quiet;
            if (Material* material = GetBlitMaterial(index))
                m_Objects.push_back(material);
        }
    }

    DrawRecordingDevice* m_Device = nullptr;
    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    std::vector<Object*> m_Objects;
    // Shared by the blits of one test, so keywords enabled on it stay on until the test ends.
    ShaderPassContext m_Context;
};
}

TEST_F(ImageFiltersTest, BlitDrawsEveryPassOfTheCopyShaderAsAUnitQuadAndRestoresTheMatrices)
{
    Register("Hidden/BlitCopy", 2);
    RenderTexture* source = MakeTexture(0);
    // A perspective matrix can't be mistaken for the blit's own. Its first element is about 1.73
    // for 60 degrees at aspect 1, where an orthographic projection of unit width has 2.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetWireframe(true);

    ImageFilters::Blit(m_Context, source, nullptr, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetTarget);
    // Collected before the first ASSERT, since a fatal failure leaves the test at once and the
    // material would never be listed for destruction.
    CollectBlitMaterials();
    ASSERT_EQ(m_Device->draws.size(), 2u);
    const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
    // Five floats to a vertex, 5 * 4 = 20 bytes: three for the position and two for the texture
    // coordinate.
    ASSERT_EQ(draw.stride, 20u);
    // The corners run bottom left, top left, top right, bottom right, and each texture coordinate
    // equals the x and y of its corner, so the source is copied upright.
    const float expected[4][5] = {{0, 0, 0.1f, 0, 0}, {0, 1, 0.1f, 0, 1}, {1, 1, 0.1f, 1, 1}, {1, 0, 0.1f, 1, 0}};
    for (int32_t vertex = 0; vertex < 4; ++vertex)
    {
        for (int32_t component = 0; component < 5; ++component)
            EXPECT_FLOAT_EQ(draw.Vertex(vertex)[component], expected[vertex][component]) << vertex << " " << component;
    }
    EXPECT_EQ(m_Device->GetProjectionMatrix().Get(0, 0), projection.Get(0, 0));
    EXPECT_TRUE(m_Device->GetWireframe());
}

// The quad reads the source's rows the other way up for a render texture rendered upside down
// (its negative texel height) and, where the texture origin is at the top, for every render
// texture, whose first row is its top; an uploaded texture's rows run bottom-up on every device.
TEST_F(ImageFiltersTest, TheQuadTurnsOverRenderTexturesWhoseRowsRunTheOtherWay)
{
    Register("Hidden/BlitCopy", 1);
    Texture2D* uploaded = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(uploaded);
    ASSERT_TRUE(uploaded->InitTexture(4, 4, kTexFormatRGBA32, 0));
    struct Case
    {
        const char* name;
        bool topOrigin;
        bool renderTexture;
        bool upsideDown;
        bool flipped;
    };
    // Only render texture sources are expected to turn over, once for a negative texel height and
    // once for a top origin. The two uploaded cases show that the origin alone must not flip a
    // source.
    const Case cases[] = {
        { "render texture, bottom origin", false, true, false, false },
        { "render texture rendered upside down, bottom origin", false, true, true, true },
        { "render texture, top origin", true, true, false, true },
        { "uploaded texture, top origin", true, false, false, false },
        { "uploaded texture, bottom origin", false, false, false, false },
    };
    for (const Case& c : cases)
    {
        // Lives for one round of the loop, so a case's origin setting doesn't carry over into the
        // next or into other tests.
        ScopedCaps caps;
        GetGraphicsCaps().usesTopTextureOrigin = c.topOrigin;
        RenderTexture* rendered = MakeTexture(0);
        // Passing false makes the texel height negative, hence the negation of upsideDown.
        rendered->FlipTexelSizeY(!c.upsideDown);
        Texture* source = c.renderTexture ? static_cast<Texture*>(rendered) : uploaded;
        // Draws pile up on the device, so without this the count of one would hold for the first
        // case only.
        m_Device->draws.clear();
        ImageFilters::Blit(m_Context, source, nullptr, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetTarget);
        ASSERT_EQ(m_Device->draws.size(), 1u) << c.name;
        // The first vertex lies at the bottom left of the target.
        EXPECT_FLOAT_EQ(m_Device->draws[0].Vertex(0)[4], c.flipped ? 1.0f : 0.0f) << c.name;
        // Vertex 1 is the top left corner. Checking both ends shows a reversed coordinate, 1 down
        // to 0, and not merely a shifted one.
        EXPECT_FLOAT_EQ(m_Device->draws[0].Vertex(1)[4], c.flipped ? 0.0f : 1.0f) << c.name;
    }
    CollectBlitMaterials();
}

TEST_F(ImageFiltersTest, BlitOfATextureOntoItselfOrWithABadPassDrawsNothing)
{
    Shader* shader = Register("Test/TwoPasses", 2);
    RenderTexture* texture = MakeTexture(0);
    // No copy shader is registered in this test, so a blit that went ahead would have no material.
    // It also means that no built-in material is left to collect.
    ImageFilters::Blit(m_Context, texture, texture, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), 0);

    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.push_back(material);
    material->SetName("Copy Twice");
    LogRecorder log;
    // The shader has two passes, so 0, 1 and -1 are valid and 5 is not. The message carries the
    // material's name, which is why one was set above.
    ImageFilters::BlitWithMaterial(m_Context, texture, nullptr, 0, material, 5, 0, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(log.WithPrefix("Invalid pass number (5) for Graphics.Blit (Material \"Copy Twice\" with 2 passes)").size(), 1u);
    EXPECT_TRUE(m_Device->draws.empty());
    // The last valid index draws once with the same texture and material, which shows that the
    // pass number alone stopped the call before.
    ImageFilters::BlitWithMaterial(m_Context, texture, nullptr, 0, material, 1, 0, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(m_Device->draws.size(), 1u);
}

TEST_F(ImageFiltersTest, ADepthSourceCopiesThroughTheDepthShaderAndAMissingShaderIsRetried)
{
    Register("Hidden/BlitCopyDepth", 1);
    RenderTexture* depth = MakeTexture(1);
    RenderTexture* color = MakeTexture(0);
    LogRecorder log;
    // Only the depth shader is registered so far, so a colour source finds no material: one error
    // and no draw.
    ImageFilters::Blit(m_Context, color, nullptr, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), 0);
    EXPECT_EQ(log.WithPrefix("Unable to blit. Shader is not yet initialized!").size(), 1u);
    EXPECT_TRUE(m_Device->draws.empty());

    ImageFilters::Blit(m_Context, depth, nullptr, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), 0);
    EXPECT_EQ(m_Device->draws.size(), 1u);
    // Three passes make the retry visible in the count: one draw from the depth copy plus three
    // gives 4. Had the earlier failure been remembered, it would stay at 1.
    Register("Hidden/BlitCopy", 3);
    ImageFilters::Blit(m_Context, color, nullptr, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), 0);
    EXPECT_EQ(m_Device->draws.size(), 4u);
    CollectBlitMaterials();
}

TEST_F(ImageFiltersTest, WithoutVertexMemoryABlitDrawsNothingAndLeavesTheDeviceAsItWas)
{
    Register("Hidden/BlitCopy", 1);
    // The dynamic geometry is made on first use, after this.
    m_Device->grantGeometry = false;
    // Turned on so that there is a state to lose: the blit has to put wireframe back even when it
    // gives up before drawing.
    m_Device->SetWireframe(true);
    ImageFilters::Blit(m_Context, MakeTexture(0), nullptr, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), 0);
    CollectBlitMaterials();
    EXPECT_TRUE(m_Device->draws.empty());
    EXPECT_TRUE(m_Device->GetWireframe());
}

TEST_F(ImageFiltersTest, ANullMaterialIsRefusedWithAnErrorAndDrawsNothing)
{
    LogRecorder log;
    // The source and pass are ordinary, so the null material is the only ground for refusal.
    ImageFilters::BlitWithMaterial(m_Context, MakeTexture(0), nullptr, 0, nullptr, -1, 0, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(log.WithPrefix("Graphics.Blit: the material is null").size(), 1u);
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_F(ImageFiltersTest, ASideBySideStereoTargetDrawsOncePerEyeAndPutsTheStereoStateBack)
{
    Register("Hidden/BlitCopy", 1);
    RenderTexture* target = MakeTexture(0);
    // The descriptor is a copy; the changed stereo usage reaches the target only through
    // SetRenderTextureDesc.
    RenderTextureDescriptor descriptor = target->GetDescriptor();
    descriptor.stereoUsage = 2;
    target->SetRenderTextureDesc(descriptor);
    // Instancing and the device's stereo mode are switched on beforehand because the blit has to
    // set them aside and restore them. With both off, the checks at the end would prove little.
    m_Context.keywords.Enable(kShaderKeywordStereoInstancingOn);
    m_Device->SetSinglePassStereo(2);

    ImageFilters::Blit(m_Context, MakeTexture(0), target, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), ImageFilters::kBlitSetTarget);
    CollectBlitMaterials();
    // One pass drawn once for each of two eyes.
    EXPECT_EQ(m_Device->draws.size(), 2u);
    EXPECT_EQ(m_Device->GetSinglePassStereoMode(), 2);
    EXPECT_EQ(m_Device->GetActiveStereoEyes(), 3);
    EXPECT_TRUE(m_Context.keywords.IsEnabled(kShaderKeywordStereoInstancingOn));
    // This keyword was never enabled by the test, so finding it on would mean the blit had left
    // its own setting behind.
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kShaderKeywordSinglePassStereo));
}

namespace
{
// What each effect was handed, as "<label>:<source>><destination>" with textures numbered in
// order of first appearance (the target is 0).
struct EffectJournal
{
    std::vector<std::string> entries;
    std::vector<RenderTexture*> textures;

    // Looks a texture up by pointer and appends it when it is new, so even a query changes the
    // journal. Tests call it ahead of the chain to fix the low numbers: the first texture named is
    // 0, the next 1. A null destination would get a number too.
    std::string Name(RenderTexture* texture)
    {
        for (size_t index = 0; index < textures.size(); ++index)
        {
            if (textures[index] == texture)
                return std::to_string(index);
        }
        textures.push_back(texture);
        return std::to_string(textures.size() - 1);
    }
};
// Global because the callback has no parameter for it. The chain fixture's SetUp replaces it, so
// that numbers and entries start afresh in each test.
EffectJournal s_Effects;

void RecordEffect(Component* user, RenderTexture* source, RenderTexture* destination)
{
    const std::string& label = static_cast<RecordingComponent*>(user)->m_Label;
    // Named in a statement of its own so that the source is numbered before the destination.
    // Within one expression the order of the two calls would not be fixed.
    const std::string from = s_Effects.Name(source);
    s_Effects.entries.push_back(label + ":" + from + ">" + s_Effects.Name(destination));
}

// A recording component attached in place, so that its index on the game object is known.
RecordingComponent* Attach(GameObject& gameObject, const char* label)
{
    RecordingComponent* component = static_cast<RecordingComponent*>(
        Object::Produce(&RecordingComponent::s_TypeRecord, &RecordingComponent::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    component->m_Label = label;
    // Added at the end of the game object's components, so the order of Attach calls is the order
    // that sorting by component is expected to follow.
    gameObject.AddComponentPairNoAwake(component);
    return component;
}

// The callback is the same for each effect made here, so two of them are equal exactly when their
// users are. The kind plays no part in that.
ImageEffect MakeEffect(RecordingComponent* user, int32_t kind)
{
    ImageEffect effect;
    effect.user = user;
    effect.callback = RecordEffect;
    effect.kind = kind;
    return effect;
}

// Valid only for effects whose user is a RecordingComponent, because the cast is unchecked.
std::vector<std::string> Labels(const dynamic_array<ImageEffect>& effects)
{
    std::vector<std::string> labels;
    for (const ImageEffect& effect : effects)
        labels.push_back(static_cast<RecordingComponent*>(effect.user)->m_Label);
    return labels;
}

// A short name for expected lists. Their uses are wrapped in parentheses because the commas within
// the braces would otherwise split the macro's arguments.
typedef std::vector<std::string> Strings;
}

TEST_F(ImageFiltersTest, EffectsKeepOneEntryEachSortedByKindThenComponentOrder)
{
    GameObject* gameObject = MakeGameObject("Effects");
    RecordingComponent* first = Attach(*gameObject, "first");
    RecordingComponent* second = Attach(*gameObject, "second");
    RecordingComponent* third = Attach(*gameObject, "third");
    ImageFilters filters;
    // Added in the reverse of the expected order, with "second" given twice: four calls leave
    // three entries. "third" comes last by its kind, and "first" precedes "second" by its place on
    // the game object.
    filters.AddImageEffect(MakeEffect(third, kImageEffectAfterScale));
    filters.AddImageEffect(MakeEffect(second, kImageEffectNormal));
    filters.AddImageEffect(MakeEffect(first, kImageEffectNormal));
    filters.AddImageEffect(MakeEffect(second, kImageEffectNormal));
    EXPECT_EQ(Labels(filters.GetEffects()), (Strings { "first", "second", "third" }));

    // Registered again with another kind: it moves to the opaque list.
    filters.AddImageEffect(MakeEffect(second, kImageEffectOpaque));
    EXPECT_EQ(Labels(filters.GetOpaqueEffects()), (Strings { "second" }));
    EXPECT_EQ(Labels(filters.GetEffects()), (Strings { "first", "third" }));
    // "second" is registered as opaque by now but is removed with a normal kind, so removal must
    // search both lists and compare only user and callback.
    filters.RemoveImageEffect(MakeEffect(second, kImageEffectNormal));
    filters.RemoveImageEffect(MakeEffect(first, kImageEffectNormal));
    EXPECT_TRUE(filters.GetOpaqueEffects().empty());
    EXPECT_EQ(Labels(filters.GetEffects()), (Strings { "third" }));
    DestroyObjectImmediate(gameObject);
}

class ImageEffectChainTest : public ImageFiltersTest
{
protected:
    void SetUp() override
    {
        ImageFiltersTest::SetUp();
        // The skip in the base SetUp returns from that function only, so this one has to stop by
        // itself.
        if (m_Device == nullptr)
            return;
        s_Effects = EffectJournal();
        AllowTestRenderTextures();
        Register("Hidden/BlitCopy", 1);
        m_GameObject = MakeGameObject("Chain");
        // The attach order a, b, c is also the order of m_Users, which the tests index and loop
        // over.
        for (const char* label : { "a", "b", "c" })
            m_Users.push_back(Attach(*m_GameObject, label));
    }
    void TearDown() override
    {
        // Has to come before the base TearDown, which destroys what is in m_Objects. The chain's
        // temporaries are likewise released while the device still exists.
        CollectBlitMaterials();
        if (m_GameObject != nullptr)
            DestroyObjectImmediate(m_GameObject);
        GetRenderBufferManager().ReleaseAll();
        ImageFiltersTest::TearDown();
    }

    // Unlike MakeTexture alone, this gives the texture a size and creates it, as a source or
    // destination of a chain.
    RenderTexture* MakeTarget()
    {
        RenderTexture* target = MakeTexture(0);
        target->SetWidth(64);
        target->SetHeight(32);
        target->Create();
        return target;
    }

    // As a member it outlasts TearDown, so capability changes made for a test are undone only
    // after its textures are gone.
    ScopedCaps m_Caps;
    GameObject* m_GameObject = nullptr;
    std::vector<RecordingComponent*> m_Users;
};

TEST_F(ImageEffectChainTest, ThreeEffectsInPlaceAlternateTwoTemporariesAndCopyTheLastBack)
{
    RenderTexture* target = MakeTarget();
    dynamic_array<ImageEffect> effects(kMemTempAlloc);
    for (RecordingComponent* user : m_Users)
        effects.push_back(MakeEffect(user, kImageEffectNormal));
    // Makes the target number 0 before the chain starts, so the temporaries become 1 and 2 in the
    // order they are used.
    s_Effects.Name(target);

    ImageFilters::DoRender(m_Context, target, target, effects);
    // Effect a reads the target into the first temporary, b reads that into the second, and c can
    // write the first again because b is done with it. The result ends in temporary 1, not in the
    // target.
    EXPECT_EQ(s_Effects.entries, (Strings { "a:0>1", "b:1>2", "c:2>1" }));
    ASSERT_EQ(s_Effects.textures.size(), 3u);
    EXPECT_STREQ(s_Effects.textures[1]->GetName(), "ImageEffects Temp");
    EXPECT_STREQ(s_Effects.textures[2]->GetName(), "ImageEffects Temp");
    // The copy back into the target.
    EXPECT_EQ(m_Device->draws.size(), 1u);
}

TEST_F(ImageEffectChainTest, AnAfterScaleEffectAloneCopiesADifferentSourceFirstAndWritesTheDestination)
{
    RenderTexture* source = MakeTarget();
    RenderTexture* destination = MakeTarget();
    // Chain temporaries are sized by the rendering camera's viewport.
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    camera->Reset();
    camera->SetTargetTexture(destination);
    m_Objects.push_back(camera);
    // Must be set before DoRender, which takes the temporary's size from it. It is cleared
    // straight after the chain so that the manager does not hold on to a camera that TearDown
    // destroys.
    GetRenderManager().SetCurrentCamera(camera);
    dynamic_array<ImageEffect> effects(kMemTempAlloc);
    effects.push_back(MakeEffect(m_Users[0], kImageEffectAfterScale));
    // Source and destination become 0 and 1, which leaves 2 for the temporary.
    s_Effects.Name(source);
    s_Effects.Name(destination);

    ImageFilters::DoRender(m_Context, source, destination, effects);
    GetRenderManager().SetCurrentCamera(nullptr);
    // The effect reads the temporary holding the copied source, not the source itself, and writes
    // straight into the destination.
    EXPECT_EQ(s_Effects.entries, (Strings { "a:2>1" }));
    // One draw, for the copy of the source into the temporary. A copy afterwards into the
    // destination would make it 2.
    EXPECT_EQ(m_Device->draws.size(), 1u);

    // Without effects a different destination gets a plain copy; the same one nothing.
    ImageFilters::DoRender(m_Context, source, destination, dynamic_array<ImageEffect>(kMemTempAlloc));
    ImageFilters::DoRender(m_Context, source, source, dynamic_array<ImageEffect>(kMemTempAlloc));
    // The count carries on from the 1 above: the copy to a different destination adds one and the
    // call with equal textures adds none.
    EXPECT_EQ(m_Device->draws.size(), 2u);
}

