/*
 * Checks how parsed shader records become the sub-shaders and passes that draw, and what a shader
 * falls back to when the device cannot run it. Small builders make either live Pass and SubShader
 * objects, for tests that call PostLoad or RemoveUnsupportedSubShaders directly, or serialized
 * records, which go through CreateFromSerialized or a whole Shader. Device capabilities are global
 * state, so the base fixture saves, changes and restores the ones it touches. Tests that depend on
 * the first load of the error shader are disabled tests, which ordinary tests at the end run one
 * by one in child processes.
 */
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/PassState.h"
#include "Runtime/Shaders/Tintrix/Program.h"

namespace
{
using namespace Tintrix;

ShaderTagID Tag(const char* text)
{
    return ShaderTagID::Intern(text);
}

// Grab passes are the one kind the device supports without programs; the fixture lets it.
class RuntimeShaderTest : public ::testing::Test
{
protected:
    // The capabilities belong to the whole process, so a value changed here or in a test body
    // would leak into later tests if it were not saved first.
    void SetUp() override
    {
        m_SavedRenderTextureNPOT = GetGraphicsCaps().nonPowerOfTwoLevel[1];
        m_SavedDeferred = GetGraphicsCaps().hasDeferredShading;
        // Level 2 makes a grab pass report itself as supported and level 0 makes it unsupported.
        // Tests drop the level to 0 to take support away from shaders that are already built.
        GetGraphicsCaps().nonPowerOfTwoLevel[1] = 2;
    }
    void TearDown() override
    {
        GetGraphicsCaps().nonPowerOfTwoLevel[1] = m_SavedRenderTextureNPOT;
        GetGraphicsCaps().hasDeferredShading = m_SavedDeferred;
        // Destroys what MakeShader registered. A test that destroys such a shader itself must
        // first erase it from m_Shaders, or it would be destroyed twice.
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
    }

    // Returns a pass holding one reference that belongs to the caller. A null lightMode leaves the
    // tag out altogether, which gives an untagged pass.
    static Pass* MakePass(PassKind kind, const char* lightMode, const char* name = "")
    {
        Pass* pass = NewObjectWithLabel<Pass>(kMemShader, kind);
        pass->m_Name = name;
        if (lightMode != nullptr)
            pass->m_Tags.Add(ShaderTag::LIGHTMODE, Tag(lightMode));
        // The tag has to be in m_Tags before this call, because this is where the pass takes its
        // light mode from its tags.
        pass->ReadTags();
        return pass;
    }

    // AddPass takes over the reference that came with each pass, so the passes live as long as the
    // sub-shaders sharing them and callers do not release them.
    static SubShader* MakeSubShader(std::initializer_list<Pass*> passes)
    {
        SubShader* subShader = NewObjectWithLabel<SubShader>(kMemShader);
        for (Pass* pass : passes)
            subShader->AddPass(pass);
        // The table gives pass indices by light mode, so it can be built only once the passes are
        // in their final order.
        subShader->BuildPassByLightMode();
        return subShader;
    }

    // A grab record keeps its name and tags on the pass itself, unlike a normal record, which
    // keeps both in m_State. Writing them to the wrong place would leave the built pass unnamed
    // and untagged.
    static SerializedPass GrabPassRecord(const char* name, const char* lightMode = nullptr)
    {
        SerializedPass pass;
        pass.m_Type = kSerializedPassGrab;
        pass.m_Name = name;
        if (lightMode != nullptr)
            pass.m_Tags.Add(ShaderTag::LIGHTMODE, Tag(lightMode));
        return pass;
    }

    // A pass with one vertex and one fragment variant that the null device accepts.
    static SerializedPass NormalPassRecord(const char* name, const char* lightMode)
    {
        SerializedPass pass;
        pass.m_Type = kSerializedPassNormal;
        pass.m_State.m_Name = name;
        if (lightMode != nullptr)
            pass.m_State.m_Tags.Add(ShaderTag::LIGHTMODE, Tag(lightMode));
        // Stage numbers are bit positions in the mask and also indices into m_Programs: 1 is the
        // vertex stage and 2 the fragment stage, so the mask here is 2 | 4 = 6. A stage whose bit
        // is clear counts as missing even if its variants are listed.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
        pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
        return pass;
    }

    // The name joins a shader and one of its passes, as in "Some/Shader/Bar". It is resolved
    // against the dependencies only when the run-time shader is created.
    static SerializedPass UsePassRecord(const char* useName)
    {
        SerializedPass pass;
        pass.m_Type = kSerializedPassUse;
        pass.m_UseName = useName;
        return pass;
    }

    // The elements of an initializer list are const, so the records are copied, and a test may go
    // on changing its own record without affecting the sub-shader.
    static SerializedSubShader SubShaderRecord(std::initializer_list<SerializedPass> passes)
    {
        SerializedSubShader subShader;
        for (const SerializedPass& pass : passes)
            subShader.m_Passes.push_back(pass);
        return subShader;
    }

    // A shader set up from the parsed form, destroyed with the fixture.
    Shader* MakeShader(const SerializedShader& parsed)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        // Registered before it is set up, so the fixture destroys the shader whether or not it
        // turns out to be able to run.
        m_Shaders.push_back(shader);
        *shader->GetParsedForm() = parsed;
        // The run-time shader is built from the parsed form, so the form must be filled in first.
        // If nothing can draw, the shader drops that form here and GetParsedForm returns null
        // afterwards.
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        return shader;
    }

    // Two grab passes are the smallest form that survives without programs, since a sub-shader
    // left with a lone grab pass is removed.
    static SerializedShader TwoGrabPassShader(const char* name)
    {
        SerializedShader parsed;
        parsed.m_Name = name;
        parsed.m_SubShaders.push_back(SubShaderRecord({ GrabPassRecord("A"), GrabPassRecord("B") }));
        return parsed;
    }

    // The shaders the fixture must destroy. Shaders that a test or a derived fixture makes and
    // destroys itself do not belong here.
    std::vector<Shader*> m_Shaders;
    int32_t m_SavedRenderTextureNPOT = 0;
    bool m_SavedDeferred = false;
};

TEST(RuntimeShaderQueue, NamesWithOffsetsParseAndOthersFail)
{
    // An offset is added to the named queue: "transparent+1" gives 3000 + 1 = 3001 and
    // "Geometry-10" gives 2000 - 10 = 1990. Case is ignored, but a sign without digits, trailing
    // letters or a leading space make the whole text fail.
    const struct
    {
        const char* text;
        bool parsed;
        int32_t queue;
    } cases[] = {
        { "transparent+1", true, 3001 }, { "Overlay", true, 4000 }, { "Geometry-10", true, 1990 }, { "Background", true, 1000 },
        { "AlphaTest+0", true, 2450 }, { "Geometryx", false, -7 }, { "Opaque", false, -7 }, { "Geometry+", false, -7 },
        { "", false, -7 }, { " Geometry", false, -7 },
    };
    for (const auto& testCase : cases)
    {
        // Set afresh for each case to a value that no row parses to, so the second check shows
        // that a failed parse leaves the caller's value untouched.
        int32_t queue = -7;
        EXPECT_EQ(ParseRenderQueue(testCase.text, queue), testCase.parsed) << testCase.text;
        EXPECT_EQ(queue, testCase.queue) << testCase.text;
    }
}

// "Opaque" is no queue name, so the first sub-shader cannot supply a queue. As it is the active
// one, the whole shader takes the default queue, even though the second sub-shader has a valid
// one.
TEST_F(RuntimeShaderTest, QueueComesFromTheActiveSubShaderAndAnUndefinedOneIsLogged)
{
    RuntimeShader runtime;
    SubShader* opaque = MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase") });
    opaque->m_Tags.Add(ShaderTag::QUEUE, Tag("Opaque"));
    SubShader* transparent = MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase") });
    transparent->m_Tags.Add(ShaderTag::QUEUE, Tag("Transparent+1"));
    runtime.m_SubShaders.push_back(opaque);
    runtime.m_SubShaders.push_back(transparent);

    LogRecorder log;
    // The shader has no name and no owning Shader object is passed in, which is why the message
    // speaks of "Unknown".
    runtime.PostLoad(nullptr);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Shader Unknown uses undefined Queue: 'Opaque'");
    EXPECT_EQ(errors.size(), 2u);  // once for the sub-shader's own queue, once as the active one
    EXPECT_EQ(runtime.m_RenderQueue, kDefaultRenderQueue);
    // The sub-shader keeps -1 as the mark of an unusable queue, and GetSubShaderQueue turns that
    // mark into the default. Code reading m_Queue directly has to handle -1 itself.
    EXPECT_EQ(opaque->m_Queue, -1);
    EXPECT_EQ(transparent->m_Queue, 3001);
    EXPECT_EQ(runtime.GetSubShaderQueue(0), kDefaultRenderQueue);
    EXPECT_EQ(runtime.GetSubShaderQueue(1), 3001);
}

// Sub-shader 0 serves the forward and vertex paths, and sub-shader 1 the deferred and lightmapped
// vertex paths. Once an earlier path has settled on 0, the deferred path may not move on to 1, so
// it ends with no sub-shader at all.
TEST_F(RuntimeShaderTest, LaterPathsNeverChooseASubShaderAfterAnEarlierPathsChoice)
{
    // Switched on so that the -1 expected for the deferred path comes from the order of choice and
    // not from a device without deferred shading.
    GetGraphicsCaps().hasDeferredShading = true;
    RuntimeShader runtime;
    runtime.m_SubShaders.push_back(MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase"), MakePass(kPassKindGrab, "Vertex") }));
    runtime.m_SubShaders.push_back(MakeSubShader({ MakePass(kPassKindGrab, "Deferred"), MakePass(kPassKindGrab, "VertexLM") }));
    runtime.PostLoad(nullptr);

    EXPECT_EQ(runtime.m_ActiveSubShader, 0);
    EXPECT_EQ(runtime.m_PathSubShader[kRenderPathVertex], 0);
    EXPECT_EQ(runtime.m_PathSubShader[kRenderPathVertexLightmapped], 1);  // path 1 is never cleared
    EXPECT_EQ(runtime.m_PathSubShader[kRenderPathForward], 0);
    EXPECT_EQ(runtime.m_PathSubShader[kRenderPathDeferred], -1);
    EXPECT_EQ(runtime.m_PathSubShader[kRenderPathPrepass], -1);
    // The mask records which paths a sub-shader could serve, so the deferred bit stays set
    // although the deferred path did not choose it.
    EXPECT_EQ(runtime.GetSubShader(1).m_PathMask, (1 << kRenderPathDeferred) | (1 << kRenderPathVertexLightmapped));
    EXPECT_TRUE(runtime.m_HasClassicPathPass);
}

// The tags are added after the builders have run, so the test also shows that PostLoad reads them
// again and does not rely on what was read when the passes were made.
TEST_F(RuntimeShaderTest, SubShaderFlagsFollowTheirPassesAndTags)
{
    RuntimeShader runtime;
    SubShader* always = MakeSubShader({ MakePass(kPassKindGrab, nullptr), MakePass(kPassKindGrab, "ShadowCaster") });
    always->m_Tags.Add(ShaderTag::FORCENOSHADOWCASTING, Tag("true"));
    always->m_Tags.Add(ShaderTag::IGNOREPROJECTOR, Tag("TRUE"));
    always->m_Tags.Add(ShaderTag::DisableBatching, Tag("LodFading"));
    Pass* forwardAdd = MakePass(kPassKindGrab, "ForwardAdd");
    // ReadTags has already run inside MakePass, yet m_ForwardAddShadows is still expected to be
    // set, so PostLoad must look at this tag for itself.
    forwardAdd->m_Tags.Add(ShaderTag::SHADOWSUPPORT, Tag("true"));
    runtime.m_SubShaders.push_back(always);
    runtime.m_SubShaders.push_back(MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase"), forwardAdd }));
    runtime.PostLoad(nullptr);

    // An untagged pass serves both the vertex and the forward path, while the shadow caster adds
    // no path bit. The untagged pass does not count as a classic path pass either.
    EXPECT_EQ(always->m_PathMask, (1 << kRenderPathVertex) | (1 << kRenderPathForward));
    EXPECT_FALSE(always->m_HasClassicPathPass);
    // The shadow caster pass is found and its index kept even though the tag forbids casting. The
    // two fields are independent, so m_ShadowCasterPass alone does not say that the sub-shader
    // casts shadows.
    EXPECT_EQ(always->m_ShadowCasterPass, 1);
    EXPECT_EQ(always->m_CastsShadows, 0);
    EXPECT_EQ(runtime.m_IgnoreProjector, 1);
    EXPECT_EQ(runtime.m_DisableBatching, 2);
    const SubShader& forward = runtime.GetSubShader(1);
    EXPECT_TRUE(forward.m_HasForwardAddPass);
    EXPECT_TRUE(forward.m_ForwardAddShadows);
    // This sub-shader has no shadow caster pass, so the flag says only that no tag forbids
    // casting, not that there is a pass to do it with.
    EXPECT_EQ(forward.m_CastsShadows, 1);
    // The tag was written as "TRUE" and compares equal to ShaderTag::True, so the case of a tag's
    // value makes no difference.
    EXPECT_EQ(runtime.GetTag(ShaderTag::IGNOREPROJECTOR, false), ShaderTag::True);
    EXPECT_FALSE(runtime.GetTag(ShaderTag::IGNOREPROJECTOR, true).IsValid() && runtime.m_ActiveSubShader == 1);
}

// With a maximum LOD of 200, sub-shader 0 is skipped for naming a pipeline and sub-shader 1
// because its LOD of 300 is too high, which leaves index 2. Raising the limit moves the choice
// back to index 1, the earliest one admitted.
TEST_F(RuntimeShaderTest, SubShadersNamingARenderPipelineOrAboveTheLODAreSkipped)
{
    RuntimeShader runtime;
    SubShader* pipeline = MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase") });
    pipeline->m_Tags.Add(ShaderTag::RenderPipeline, Tag("SomePipeline"));
    SubShader* detailed = MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase") });
    detailed->m_LOD = 300;
    SubShader* emptyPipeline = MakeSubShader({ MakePass(kPassKindGrab, "ForwardBase") });
    emptyPipeline->m_Tags.Add(ShaderTag::RenderPipeline, Tag(""));
    runtime.m_SubShaders.push_back(pipeline);
    runtime.m_SubShaders.push_back(detailed);
    runtime.m_SubShaders.push_back(emptyPipeline);
    runtime.m_MaximumLOD = 200;
    runtime.PostLoad(nullptr);
    EXPECT_EQ(runtime.m_ActiveSubShader, 2);
    EXPECT_EQ(runtime.m_PathSubShader[kRenderPathForward], 2);

    runtime.m_MaximumLOD = -1;  // the global maximum admits every LOD
    // PostLoad may run again on the same object. It makes its choice anew from the current limit
    // and does not keep the earlier result.
    runtime.PostLoad(nullptr);
    EXPECT_EQ(runtime.m_ActiveSubShader, 1);
}

// The unusable ForwardBase pass takes the ForwardAdd pass with it, because objects lit by only
// half of the forward path would look wrong. Shadow caster and meta passes serve other purposes
// and stay.
TEST_F(RuntimeShaderTest, RemovingAPassRemovesThePassesOfItsLightModeAndPath)
{
    RuntimeShader runtime;
    runtime.m_Name = "Test/Removal";
    // A use-pass left in a sub-shader is never drawable.
    SubShader* subShader = MakeSubShader({ MakePass(kPassKindUse, "ForwardBase"), MakePass(kPassKindGrab, "ForwardAdd"),
        MakePass(kPassKindGrab, "ShadowCaster"), MakePass(kPassKindGrab, "Meta") });
    // PostLoad has not run here, so the index is set by hand. Removing passes 0 and 1 must shift
    // it from 2 to 0, or it would point past the two passes that are left.
    subShader->m_ShadowCasterPass = 2;
    runtime.m_SubShaders.push_back(subShader);

    ConsoleCapture console;
    runtime.RemoveUnsupportedSubShaders();
    ASSERT_EQ(runtime.GetSubShaderCount(), 1);
    ASSERT_EQ(subShader->GetPassCount(), 2);
    EXPECT_EQ(subShader->GetPass(0)->m_LightMode, kShaderLightModeShadowCaster);
    EXPECT_EQ(subShader->GetPass(1)->m_LightMode, kShaderLightModeMeta);
    EXPECT_EQ(subShader->m_ShadowCasterPass, 0);
    // The light mode table has to follow the removal too: the meta pass moves from index 3 to 1,
    // and the entry of the removed ForwardAdd pass becomes -1.
    EXPECT_EQ(subShader->FindPassByLightMode(GetShaderLightModeTag(kShaderLightModeMeta)), 1);
    EXPECT_EQ(subShader->FindPassByLightMode(GetShaderLightModeTag(kShaderLightModeForwardAdd)), -1);
    EXPECT_TRUE(console.Text().empty());
}

// One sub-shader for each way of being dropped, and one that survives. An unusable untagged or
// VertexLM pass takes its whole sub-shader out, even though the two meta grab passes beside it are
// enough to keep the last sub-shader.
TEST_F(RuntimeShaderTest, SubShadersThatCannotDrawAreRemoved)
{
    RuntimeShader runtime;
    runtime.m_Name = "Test/Removal";
    // The use-pass takes the other ForwardBase pass with it, which leaves a single meta grab pass.
    // That is too little to keep the sub-shader, so it goes as well.
    runtime.m_SubShaders.push_back(MakeSubShader({ MakePass(kPassKindUse, "ForwardBase"), MakePass(kPassKindGrab, "ForwardBase"), MakePass(kPassKindGrab, "Meta") }));
    runtime.m_SubShaders.push_back(MakeSubShader({ MakePass(kPassKindUse, nullptr), MakePass(kPassKindGrab, "Meta"), MakePass(kPassKindGrab, "Meta") }));
    runtime.m_SubShaders.push_back(MakeSubShader({ MakePass(kPassKindUse, "VertexLM"), MakePass(kPassKindGrab, "Meta"), MakePass(kPassKindGrab, "Meta") }));
    runtime.m_SubShaders.push_back(MakeSubShader({}));
    SubShader* kept = MakeSubShader({ MakePass(kPassKindGrab, "Meta"), MakePass(kPassKindGrab, "Meta") });
    runtime.m_SubShaders.push_back(kept);

    ConsoleCapture console;
    runtime.RemoveUnsupportedSubShaders();
    ASSERT_EQ(runtime.GetSubShaderCount(), 1);
    EXPECT_EQ(&runtime.GetSubShader(0), kept);
    // Removed sub-shaders move to a list of their own, so the shader still holds them although
    // they no longer count in GetSubShaderCount.
    EXPECT_EQ(runtime.m_RemovedSubShaders.size(), 4u);
    // Only the first lost its passes one by one: a lone grab pass is dropped with the warning.
    EXPECT_EQ(console.Text(), "WARNING: Shader Unsupported: 'Test/Removal' - All passes removed\n");
}

TEST_F(RuntimeShaderTest, GrabPassesNeedNonPowerOfTwoRenderTextures)
{
    RuntimeShader runtime;
    Pass* grab = MakePass(kPassKindGrab, nullptr);
    EXPECT_TRUE(grab->IsSupported(runtime));
    // The same pass object now gives the other answer, so support is worked out on each call from
    // the current capabilities. Rechecking a shader that is already built depends on this.
    GetGraphicsCaps().nonPowerOfTwoLevel[1] = 0;
    EXPECT_FALSE(grab->IsSupported(runtime));
    // This pass never joined a sub-shader, so the test still holds its reference and must give it
    // up itself.
    grab->Release();
}

// When two passes share a light mode the first one wins, so "second" can be reached only by its
// index. An untagged pass is entered under SRPDefaultUnlit, and a light mode without a pass gives
// -1.
TEST_F(RuntimeShaderTest, PassTableHoldsTheFirstPassOfEachLightMode)
{
    SubShader* subShader = MakeSubShader({ MakePass(kPassKindGrab, "Meta", "first"), MakePass(kPassKindGrab, "Meta", "second"), MakePass(kPassKindGrab, nullptr, "untagged") });
    EXPECT_EQ(subShader->FindPassByLightMode(GetShaderLightModeTag(kShaderLightModeMeta)), 0);
    EXPECT_EQ(subShader->FindPassByLightMode(GetShaderLightModeTag(kShaderLightModeSRPDefaultUnlit)), 2);
    EXPECT_EQ(subShader->FindPassByLightMode(GetShaderLightModeTag(kShaderLightModeDeferred)), -1);

    // A clone has its own pass list and table but shares the pass objects, adding one reference to
    // each. The count is therefore 2 while both sub-shaders live and 1 once the original is
    // deleted.
    SubShader* clone = subShader->Clone();
    EXPECT_EQ(clone->GetPassCount(), 3);
    EXPECT_EQ(clone->GetPass(1), subShader->GetPass(1));
    EXPECT_EQ(clone->GetPass(1)->GetRefCount(), 2);
    EXPECT_EQ(clone->FindPassByLightMode(GetShaderLightModeTag(kShaderLightModeMeta)), 0);
    // Neither sub-shader is handed to a RuntimeShader, so the test deletes both of them itself.
    DeleteObjectWithLabel(subShader, kMemShader);
    EXPECT_EQ(clone->GetPass(1)->GetRefCount(), 1);
    DeleteObjectWithLabel(clone, kMemShader);
}

// The text after the last slash is the pass name and the rest is the shader name, so
// "Some/Shader/Bar" looks for "Bar" in "Some/Shader". It brings in bar, Bar and BAR, so one
// use-pass can become several passes, in the order of their source.
TEST_F(RuntimeShaderTest, UsePassesCopyPassesOfThatNameInAnyCase)
{
    SerializedShader sourceForm;
    sourceForm.m_Name = "Some/Shader";
    sourceForm.m_SubShaders.push_back(SubShaderRecord({ GrabPassRecord("bar"), GrabPassRecord("Bar"), GrabPassRecord("BAR"), GrabPassRecord("other") }));
    Shader* source = MakeShader(sourceForm);
    ASSERT_TRUE(source->HasOwnRuntime());

    SerializedShader parsed;
    parsed.m_Name = "Test/User";
    parsed.m_SubShaders.push_back(SubShaderRecord({ UsePassRecord("Some/Shader/Bar") }));
    // These fail for different reasons: no slash, no shader name, a shader that is not among the
    // dependencies, and a pass that does not exist. The two grab passes beside them could draw on
    // their own, yet an unresolved use-pass still drops the whole sub-shader, without a message.
    for (const char* unusable : { "NoSlash", "/Bar", "Missing/Shader/Bar", "Some/Shader/Baz" })
        parsed.m_SubShaders.push_back(SubShaderRecord({ UsePassRecord(unusable), GrabPassRecord("A"), GrabPassRecord("B") }));

    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    dependencies.push_back(PPtr<Shader>(source));
    ConsoleCapture console;
    // The caller owns the returned run-time shader and deletes it with the same memory label.
    RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    const SubShader& subShader = runtime->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 3);
    // The pointers are equal because the passes are shared by reference. Deleting the user's
    // run-time shader therefore leaves the source shader's passes alive.
    for (int32_t index = 0; index < 3; ++index)
        EXPECT_EQ(subShader.GetPass(index), source->GetRuntime()->GetSubShader(0).GetPass(index));
    EXPECT_TRUE(console.Text().empty()) << console.Text();
    DeleteObjectWithLabel(runtime, kMemShader);
}

// The shader's own sub-shaders keep the lower indices, so they are preferred to the fallback's
// when sub-shaders are chosen. The cloned ones are marked with m_FromFallback and share the
// fallback's passes.
TEST_F(RuntimeShaderTest, FallbackSubShadersAreClonedAfterTheShadersOwn)
{
    Shader* fallback = MakeShader(TwoGrabPassShader("Test/Fallback"));
    SerializedShader parsed = TwoGrabPassShader("Test/Main");
    parsed.m_FallbackName = "Test/Fallback";
    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    dependencies.push_back(PPtr<Shader>(fallback));

    RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    ASSERT_EQ(runtime->GetSubShaderCount(), 2);
    EXPECT_FALSE(runtime->GetSubShader(0).m_FromFallback);
    EXPECT_TRUE(runtime->GetSubShader(1).m_FromFallback);
    EXPECT_EQ(runtime->GetSubShader(1).GetPass(0), fallback->GetRuntime()->GetSubShader(0).GetPass(0));
    DeleteObjectWithLabel(runtime, kMemShader);

    // A fallback or dependency that cannot be found is only reported. The run-time shader is still
    // built, with nothing but its own sub-shader.
    parsed.m_FallbackName = "Test/Missing";
    SerializedShaderDependency dependency;
    dependency.from = "BaseMap";
    dependency.to = "Test/AlsoMissing";
    parsed.m_Dependencies.push_back(dependency);
    ConsoleCapture console;
    runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    EXPECT_EQ(runtime->GetSubShaderCount(), 1);
    EXPECT_EQ(console.Text(), "Shader 'Test/Main': fallback shader 'Test/Missing' not found\n"
                              "Shader 'Test/Main': dependency 'BaseMap' shader 'Test/AlsoMissing' not found\n");
    DeleteObjectWithLabel(runtime, kMemShader);

    // A shader naming itself as fallback keeps no fallback at all.
    parsed.m_FallbackName = "Test/Main";
    parsed.m_Dependencies.clear();
    runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    EXPECT_TRUE(runtime->m_FallbackName.empty());
    DeleteObjectWithLabel(runtime, kMemShader);
}

TEST_F(RuntimeShaderTest, BakedLookUpsFindLegacyNamesExactly)
{
    Shader* diffuse = MakeShader(TwoGrabPassShader("Legacy Shaders/Diffuse"));
    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    // The dead entry comes first, so the search has to step over it to reach the shader behind it.
    dependencies.push_back(PPtr<Shader>(static_cast<InstanceID>(0x7FFFFF00)));  // resolves to nothing
    dependencies.push_back(PPtr<Shader>(diffuse));
    // The built-in short name starts with a space and finds the shader stored under its "Legacy
    // Shaders/" name. The comparison is exact, so the lower-case spelling without the space finds
    // nothing.
    EXPECT_EQ(FindShaderDependency(" Diffuse", dependencies, true), diffuse);
    EXPECT_EQ(FindShaderDependency("Legacy Shaders/Diffuse", dependencies, true), diffuse);
    EXPECT_EQ(FindShaderDependency("diffuse", dependencies, true), nullptr);
    // A look-up leaves the list as it was: the dead entry is not pruned and nothing is added.
    EXPECT_EQ(dependencies.size(), 2u);
}

TEST_F(RuntimeShaderTest, DefaultPropertiesCarryTheGammaFlagByTypeAndFlags)
{
    // Type 0 carries the gamma bit unless flag 0x10 is set without 0x20. The other types tested
    // carry it only with 0x20. In the second row both flags are set (0x30), and 0x20 wins.
    const struct
    {
        const char* name;
        int32_t type;
        uint32_t flags;
        bool gamma;
    } cases[] = {
        { "_ColorLinear", 0, 0x10, false }, { "_ColorHDR", 0, 0x30, true }, { "_ColorPlain", 0, 0, true },
        { "_VectorPlain", 1, 0, false }, { "_VectorHDR", 1, 0x20, true }, { "_FloatHDR", 2, 0x20, true }, { "_Range", 3, 0, false },
    };
    SerializedShader parsed = TwoGrabPassShader("Test/Properties");
    for (const auto& testCase : cases)
    {
        SerializedProperty property;
        property.m_Name = testCase.name;
        property.m_Type = testCase.type;
        property.m_Flags = testCase.flags;
        property.m_DefValue[0] = 0.5f;
        parsed.m_PropInfo.m_Props.push_back(property);
    }
    SerializedProperty texture;
    texture.m_Name = "_MainTex";
    texture.m_Type = 4;
    texture.m_DefTexture.m_TexDim = 2;
    parsed.m_PropInfo.m_Props.push_back(texture);

    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    const ShaderPropertySheet& sheet = *runtime->m_DefaultProperties;
    for (const auto& testCase : cases)
    {
        FastPropertyName name;
        name.Init(testCase.name);
        // Types 2 and 3 are both stored as floats, and types 0 and 1 both as vectors. Searching
        // under the wrong kind would not find the property.
        const ShaderPropertyKind kind = testCase.type >= 2 ? kShaderPropertyFloat : kShaderPropertyVector;
        const int32_t index = sheet.FindPropertyIndex(name.index, kind);
        // A missing property gives a negative index, so the test has to stop here before using it
        // to read a descriptor.
        ASSERT_GE(index, 0) << testCase.name;
        EXPECT_EQ((sheet.GetDescriptor(index) & kShaderPropertyGammaBit) != 0, testCase.gamma) << testCase.name;
    }
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    const int32_t textureIndex = sheet.FindPropertyIndex(mainTex.index, kShaderPropertyTexture);
    ASSERT_GE(textureIndex, 0);
    // The dimension of 2 given in the parsed property must reach the sheet's texture record
    // unchanged.
    EXPECT_EQ(sheet.GetTextureRecordAt(textureIndex).declaredDimension, 2);
    DeleteObjectWithLabel(runtime, kMemShader);
}

// The only sub-shader has a use-pass that cannot be resolved, so nothing is left to draw. The
// shader then borrows the default run-time shader, which it does not own, and gives up its parsed
// form but keeps its name.
TEST_F(RuntimeShaderTest, AShaderThatCannotRunDrawsWithTheDefault)
{
    SerializedShader parsed;
    parsed.m_Name = "Test/Nothing";
    parsed.m_SubShaders.push_back(SubShaderRecord({ UsePassRecord("NoSlash") }));
    ConsoleCapture console;
    Shader* shader = MakeShader(parsed);
    EXPECT_EQ(console.Text(), "ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                              "WARNING: Shader Unsupported: 'Test/Nothing' - Setting to default shader.\n");
    EXPECT_FALSE(shader->HasOwnRuntime());
    EXPECT_EQ(shader->GetRuntime(), GetDefaultRuntimeShader());
    EXPECT_EQ(shader->GetParsedForm(), nullptr);
    EXPECT_STREQ(shader->GetName(), "Test/Nothing");

    // This setting silences only the error about missing sub-shaders. The warning that the default
    // shader is used still appears.
    parsed.m_DisableNoSubshadersMessage = true;
    console.Clear();
    MakeShader(parsed);
    EXPECT_EQ(console.Text(), "WARNING: Shader Unsupported: 'Test/Nothing' - Setting to default shader.\n");
}

TEST_F(RuntimeShaderTest, PendingResetsDropOwnRuntimesAndSkipNullShaders)
{
    Shader* shader = MakeShader(TwoGrabPassShader("Test/Reset"));
    ASSERT_TRUE(shader->HasOwnRuntime());
    // Made while grab passes are still supported, because a recheck can only be tested on a shader
    // that was able to run before.
    Shader* unsupported = MakeShader(TwoGrabPassShader("Test/Unsupported"));
    Shader::ScheduleReset(nullptr);
    Shader::ScheduleRecheck(nullptr);
    Shader::ScheduleReset(shader);
    // Carries out the resets and rechecks scheduled so far. The null entries must be passed over
    // without stopping the real reset that comes after them.
    Shader::ProcessPendingShaders();
    EXPECT_FALSE(shader->HasOwnRuntime());
    EXPECT_EQ(shader->GetRuntime(), GetDefaultRuntimeShader());

    // A recheck that leaves no sub-shader resets the shader.
    GetGraphicsCaps().nonPowerOfTwoLevel[1] = 0;
    ConsoleCapture console;
    Shader::ScheduleRecheck(unsupported);
    Shader::ProcessPendingShaders();
    EXPECT_FALSE(unsupported->HasOwnRuntime());
}

// The forward passes fail at draw time (grab passes once the device stops supporting them): a
// sub-shader that only its other passes keep alive must not leave its objects undrawn.
TEST_F(RuntimeShaderTest, ARecheckThatLeavesNoForwardSubShaderResetsTheShader)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    // Without deferred shading the deferred passes would not be made at all, and the cases below
    // would lose the very passes they are about.
    GetGraphicsCaps().hasDeferredShading = true;
    const struct
    {
        // Dropping grab support breaks only the grab passes. In the first case a deferred pass
        // remains but the forward path has nothing, so the shader is reset. In the second,
        // sub-shader 0 stays for its deferred pass and the forward path moves to index 1. In the
        // third, the forward path never loses its pass and stays at 0.
        const char* name;
        std::vector<SerializedSubShader> subShaders;
        bool keepsOwnRuntime;
        // Read only when the shader keeps its own run-time shader, so the -1 in the first case is
        // never compared.
        int32_t forwardAfter;
    } cases[] = {
        { "forward fails, deferred alone left", { SubShaderRecord({ GrabPassRecord("BASE", "ForwardBase"), NormalPassRecord("GBUFFER", "Deferred") }) },
            false, -1 },
        { "a later sub-shader takes the forward path",
            { SubShaderRecord({ GrabPassRecord("BASE", "ForwardBase"), NormalPassRecord("GBUFFER", "Deferred") }),
                SubShaderRecord({ NormalPassRecord("BASE", "ForwardBase") }) },
            true, 1 },
        { "only the deferred pass fails", { SubShaderRecord({ NormalPassRecord("BASE", "ForwardBase"), GrabPassRecord("GBUFFER", "Deferred") }) }, true, 0 },
    };
    for (const auto& testCase : cases)
    {
        // The previous case left the level at 0, and with that the grab passes would be
        // unsupported from the start.
        GetGraphicsCaps().nonPowerOfTwoLevel[1] = 2;
        SerializedShader parsed;
        parsed.m_Name = "Test/Recheck";
        for (const SerializedSubShader& subShader : testCase.subShaders)
            parsed.m_SubShaders.push_back(subShader);
        Shader* shader = MakeShader(parsed);
        ASSERT_TRUE(shader->HasOwnRuntime()) << testCase.name;
        // The forward path must start on sub-shader 0, so that whatever is found afterwards was
        // caused by the recheck.
        ASSERT_EQ(shader->GetRuntime()->m_PathSubShader[kRenderPathForward], 0) << testCase.name;

        GetGraphicsCaps().nonPowerOfTwoLevel[1] = 0;
        ConsoleCapture console;
        Shader::ScheduleRecheck(shader);
        Shader::ProcessPendingShaders();
        EXPECT_EQ(shader->HasOwnRuntime(), testCase.keepsOwnRuntime) << testCase.name;
        if (testCase.keepsOwnRuntime)
            EXPECT_EQ(shader->GetRuntime()->m_PathSubShader[kRenderPathForward], testCase.forwardAfter) << testCase.name;
        else
            EXPECT_EQ(shader->GetRuntime(), GetDefaultRuntimeShader()) << testCase.name;
    }
}

TEST_F(RuntimeShaderTest, ScriptNameComesFromTheParsedFormUnlessItIsEmpty)
{
    SerializedShader parsed = TwoGrabPassShader("");
    // Made by hand and not with MakeShader, because the name has to be checked while the parsed
    // form is filled in but no run-time shader exists yet.
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    m_Shaders.push_back(shader);
    shader->SetName("Test/Kept");
    *shader->GetParsedForm() = parsed;
    EXPECT_STREQ(shader->GetName(), "Test/Kept");
    // A name in the parsed form wins over the one given to SetName, which stays stored behind it
    // and comes back at the end of the test.
    shader->GetParsedForm()->m_Name = "Test/Parsed";
    EXPECT_STREQ(shader->GetName(), "Test/Parsed");
    shader->GetParsedForm()->m_Name = "";
    shader->CreateRuntimeShader();
    EXPECT_STREQ(shader->GetName(), "Test/Kept");
    EXPECT_TRUE(shader->HasOwnRuntime());
}

// One built shader covers how light modes are derived, how shadow caster offsets are adjusted, how
// properties are gathered and how stage programs are attached.
TEST_F(RuntimeShaderTest, NormalPassesTakeTheirStateTagsAndPrograms)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    // With lighting on and no LightMode tag, the pass becomes a Vertex pass. The next one also has
    // lighting on but keeps ForwardAdd, so an explicit tag comes before the lighting state.
    SerializedPass lit = NormalPassRecord("LIT", nullptr);
    lit.m_State.lighting = true;
    SerializedPass forwardAdd = NormalPassRecord("ADD", "ForwardAdd");
    forwardAdd.m_State.lighting = true;
    SerializedPass caster = NormalPassRecord("CASTER", "ShadowCaster");
    // Offsets of exactly 1 and 1 on a shadow caster are cleared to 0 when the pass is built. The
    // second caster, with 2 and 1, keeps its values, which shows that only that pair is treated
    // specially.
    caster.m_State.offsetUnits.val = 1.0f;
    caster.m_State.offsetFactor.val = 1.0f;
    FastPropertyName stencilRef;
    stencilRef.Init("_StencilRef");
    // The stencil reference now comes from a property and not from a constant. The pass must list
    // that property among those it uses, although no program mentions it.
    caster.m_State.stencilRef.name = stencilRef.index;
    SerializedPass otherCaster = NormalPassRecord("CASTER2", "ShadowCaster");
    otherCaster.m_State.offsetUnits.val = 2.0f;
    otherCaster.m_State.offsetFactor.val = 1.0f;
    SerializedShader parsed;
    parsed.m_Name = "Test/Normal";
    parsed.m_SubShaders.push_back(SubShaderRecord({ lit, forwardAdd, caster, otherCaster }));
    parsed.m_SubShaders.push_back(SubShaderRecord({ NormalPassRecord("DEFERRED", "Deferred"), NormalPassRecord("BASE", "ForwardBase") }));

    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    ConsoleCapture console;
    RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    EXPECT_TRUE(console.Text().empty()) << console.Text();
    ASSERT_EQ(runtime->GetSubShaderCount(), 2);
    const SubShader& subShader = runtime->GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 4);
    EXPECT_EQ(subShader.GetPass(0)->m_LightMode, kShaderLightModeVertex);
    EXPECT_EQ(subShader.GetPass(1)->m_LightMode, kShaderLightModeForwardAdd);
    EXPECT_STREQ(subShader.GetPass(1)->m_Name.c_str(), "ADD");
    const PassState& casterState = *subShader.GetPass(2)->m_State;
    EXPECT_EQ(casterState.offsetUnits.value, 0.0f);
    EXPECT_EQ(casterState.offsetFactor.value, 0.0f);
    const dynamic_array<int32_t>& properties = subShader.GetPass(2)->m_ProgramProperties;
    EXPECT_NE(std::find(properties.begin(), properties.end(), stencilRef.index), properties.end());
    EXPECT_EQ(subShader.GetPass(3)->m_State->offsetUnits.value, 2.0f);
    EXPECT_EQ(subShader.GetPass(3)->m_State->offsetFactor.value, 1.0f);
    ASSERT_NE(subShader.GetPass(0)->m_State->GetStageProgram(1), nullptr);
    EXPECT_TRUE(subShader.GetPass(0)->m_State->GetStageProgram(1)->HasSubPrograms());
    // Without deferred shading the deferred pass is never made; its sub-shader keeps the rest.
    ASSERT_EQ(runtime->GetSubShader(1).GetPassCount(), 1);
    EXPECT_STREQ(runtime->GetSubShader(1).GetPass(0)->m_Name.c_str(), "BASE");
    DeleteObjectWithLabel(runtime, kMemShader);
}

// The records still list variants for both stages, and only the mask is narrowed, so the mask
// decides whether a stage exists. The broken passes are removed one at a time, each with its own
// warning.
TEST_F(RuntimeShaderTest, PassesMissingAStageAreUnsupportedWithAWarning)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    SerializedPass noFragment = NormalPassRecord("NOFRAG", "ForwardBase");
    noFragment.m_ProgramMask = 1u << 1;
    SerializedPass noVertex = NormalPassRecord("NOVERT", "Meta");
    noVertex.m_ProgramMask = 1u << 2;
    SerializedShader parsed;
    parsed.m_Name = "Test/Halves";
    parsed.m_SubShaders.push_back(SubShaderRecord({ noFragment, noVertex, NormalPassRecord("KEPT", "ShadowCaster") }));

    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    ConsoleCapture console;
    RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    EXPECT_EQ(console.Text(), "WARNING: Shader Unsupported: 'Test/Halves' - Pass 'NOFRAG' has no fragment shader\n"
                              "WARNING: Shader Unsupported: 'Test/Halves' - Pass 'NOVERT' has no vertex shader\n");
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    // A lone normal pass is enough to keep a sub-shader, unlike a lone grab pass.
    ASSERT_EQ(runtime->GetSubShader(0).GetPassCount(), 1);
    EXPECT_STREQ(runtime->GetSubShader(0).GetPass(0)->m_Name.c_str(), "KEPT");
    DeleteObjectWithLabel(runtime, kMemShader);
}

TEST_F(RuntimeShaderTest, StoredBlendOperationsAreCheckedAsTheyDraw)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The fixture restores only its own two capabilities, so these two are saved and put back in
    // the test.
    const bool savedMinMax = caps.hasMinMaxBlending;
    const bool savedAdvanced = caps.hasAdvancedBlendEquations;
    caps.hasMinMaxBlending = false;
    caps.hasAdvancedBlendEquations = false;
    struct Case
    {
        float stored;
        bool supported;
    };
    // Values beyond the operations draw as the last one, an advanced operation; NaN and values
    // below draw as the addition.
    const Case cases[] = {
        { 0.0f, true }, { 3.0f, false }, { 36.0f, false }, { 3e9f, false }, { -3e9f, true }, { NAN, true }, { INFINITY, false },
    };
    for (const Case& test : cases)
    {
        SerializedPass pass = NormalPassRecord("BLEND", "ForwardBase");
        pass.m_State.rtBlend[0].blendOp.val = test.stored;
        pass.m_State.rtBlend[0].blendOpAlpha.val = test.stored;
        SerializedShader parsed;
        parsed.m_Name = "Test/Blend";
        parsed.m_SubShaders.push_back(SubShaderRecord({ pass }));
        dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
        ConsoleCapture console;
        RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
        // The only pass decides the result: if its blend operation is refused, its sub-shader goes
        // too. CreateFromSerialized still returns an object then, one with no sub-shaders, and it
        // has to be deleted as usual.
        EXPECT_EQ(runtime->GetSubShaderCount(), test.supported ? 1 : 0) << test.stored;
        DeleteObjectWithLabel(runtime, kMemShader);
    }
    caps.hasMinMaxBlending = savedMinMax;
    caps.hasAdvancedBlendEquations = savedAdvanced;
}

// Default resources holding an error shader (of two grab passes) and a clear shader, registered
// with the engine's own registry; the error shader's run-time shader becomes the default when it
// is first asked for. The process keeps the first error shader it loads (any material made
// without a shader loads one), so these tests run in a process of their own.
class ErrorShaderTest : public RuntimeShaderTest
{
protected:
    // Called from SetUp, so a derived fixture can change which error shader is written to the file
    // before anything loads it.
    virtual SerializedShader ErrorShaderForm() const { return TwoGrabPassShader("Hidden/InternalErrorShader"); }

    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        // The writer reads the sources when it writes the file.
        SerializedShader forms[] = { ErrorShaderForm(), TwoGrabPassShader("Hidden/Internal-Clear") };
        // Each source holds pointers into forms, not copies, so both arrays must stay alive and
        // unmoved until WriteToFile has returned.
        ShaderSource sources[2];
        // Paired with forms by index: the error shader is stored under 17 and the clear shader
        // under 68.
        const int64_t localIds[] = { 17, 68 };
        SerializedFileWriter writer;
        std::vector<Shader*> written;
        for (int32_t index = 0; index < 2; ++index)
        {
            sources[index].name = forms[index].m_Name.c_str();
            sources[index].parsedForm = &forms[index];
            written.push_back(static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault)));
            AddShaderToFile(writer, localIds[index], *written.back(), sources[index]);
        }
        m_Folder.MakeFolder("Data");
        ASSERT_TRUE(writer.WriteToFile(m_Folder.Child("Data/vorel default resources").c_str()));
        // These objects served only to write the file. They are destroyed so that the shaders the
        // tests meet are the ones loaded from it.
        for (Shader* shader : written)
            Object::DestroySingleObject(shader);
        // Called to set the path, which has to happen before registration so that the registry
        // looks in the temporary folder.
        GetDefaultResourcesPaths(m_Folder.Path().c_str());
        GetBuiltinResourceManager().RegisterBuiltinResources();
    }

    void TearDown() override
    {
        // The default run-time shader is let go first, while the shaders that borrow it still
        // exist and can have their pointers cleared.
        Shader::ReleaseDefaultShaders();
        RuntimeShaderTest::TearDown();
        // Copied before the resources are destroyed, because the stream still has to be found by
        // this path afterwards.
        const core::string path = GetBuiltinResourceManager().GetPath();
        GetBuiltinResourceManager().DestroyAllResources();
        // The file is released during TearDown, while its folder still exists: m_Folder is
        // destroyed with the fixture, after TearDown has finished.
        GetPersistentManager().UnloadStream(path.c_str(), true);
        GetDefaultResourcesPaths(GetFileSystem().GetCurrentDirectory());
        // As start-up fills it: emptied, the registry would answer every later look-up with nothing.
        GetBuiltinResourceManager().RegisterBuiltinResources();
    }

    TemporaryFolder m_Folder;
};

// GoogleTest skips names starting with DISABLED_ in an ordinary run, so this body runs through
// ExpectChildPasses in a process where no error shader has been loaded yet.
TEST_F(ErrorShaderTest, DISABLED_ChildTheErrorShadersRuntimeIsTheDefaultThatNothingButShutdownDestroys)
{
    // Must come before GetErrorShader. This call only reports what is already loaded, and the next
    // one does the loading.
    EXPECT_EQ(GetErrorShaderIfLoaded(), nullptr);
    Shader* errorShader = GetErrorShader();
    ASSERT_NE(errorShader, nullptr);
    EXPECT_EQ(GetErrorShaderIfLoaded(), errorShader);
    RuntimeShader* defaultRuntime = GetDefaultRuntimeShader();
    ASSERT_NE(defaultRuntime, nullptr);
    EXPECT_EQ(errorShader->GetRuntime(), defaultRuntime);
    // The error shader supplied the default run-time shader but no longer owns it. Destroying or
    // rechecking the error shader must therefore not delete what other shaders draw with.
    EXPECT_FALSE(errorShader->HasOwnRuntime());
    ASSERT_EQ(defaultRuntime->GetSubShaderCount(), 1);
    Shader* clearShader = GetClearShader();
    ASSERT_NE(clearShader, nullptr);
    EXPECT_STREQ(clearShader->GetScriptName(), "Hidden/Internal-Clear");
    EXPECT_EQ(GetClearShader(), clearShader);
    EXPECT_TRUE(clearShader->HasOwnRuntime());

    // A shader that cannot run draws with the default, and so does one falling back to it.
    SerializedShader nothing;
    nothing.m_Name = "Test/Nothing";
    nothing.m_DisableNoSubshadersMessage = true;
    ConsoleCapture console;
    Shader* unsupported = MakeShader(nothing);
    EXPECT_EQ(unsupported->GetRuntime(), defaultRuntime);
    SerializedShader user = TwoGrabPassShader("Test/User");
    // The fallback has no run-time shader of its own, so the sub-shader cloned from it is the
    // default's, and its passes are shared in the same way.
    user.m_FallbackName = "Test/Nothing";
    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    dependencies.push_back(PPtr<Shader>(unsupported));
    RuntimeShader* runtime = RuntimeShader::CreateFromSerialized(user, dependencies, true, nullptr);
    ASSERT_EQ(runtime->GetSubShaderCount(), 2);
    EXPECT_TRUE(runtime->GetSubShader(1).m_FromFallback);
    EXPECT_EQ(runtime->GetSubShader(1).GetPass(0), defaultRuntime->GetSubShader(0).GetPass(0));
    DeleteObjectWithLabel(runtime, kMemShader);

    // Resetting, rebuilding or destroying shaders that hold the default leaves it alone.
    Shader::ScheduleReset(unsupported);
    Shader::ScheduleRecheck(errorShader);
    Shader::ProcessPendingShaders();
    unsupported->CreateRuntimeShader();
    // Taken off the fixture's list because it is destroyed here, before TearDown runs.
    m_Shaders.erase(std::find(m_Shaders.begin(), m_Shaders.end(), unsupported));
    Object::DestroySingleObject(unsupported);
    EXPECT_EQ(GetDefaultRuntimeShader(), defaultRuntime);
    EXPECT_EQ(defaultRuntime->GetSubShaderCount(), 1);
    EXPECT_EQ(errorShader->GetRuntime(), defaultRuntime);

    // Shaders still drawing with the default let go of it at shutdown (the fixture destroys
    // this one afterwards).
    Shader* stillUsingDefault = MakeShader(nothing);
    // Clears the borrowed pointer in the shaders that still hold it, so GetRuntime may return null
    // from here on. TearDown calls this again, so a second call has to be harmless.
    Shader::ReleaseDefaultShaders();
    EXPECT_EQ(GetDefaultRuntimeShader(), nullptr);
    EXPECT_EQ(errorShader->GetRuntime(), nullptr);
    EXPECT_EQ(stillUsingDefault->GetRuntime(), nullptr);

    // Destroyed as shutdown destroys it, the error shader is no longer loaded, and asking reads
    // it from its file no more (a shader's destruction asks with the object-creation lock held).
    const InstanceID errorID = errorShader->GetInstanceID();
    Object::DestroyObjectNoLock(errorShader);
    EXPECT_EQ(GetErrorShaderIfLoaded(), nullptr);
    EXPECT_EQ(Object::IDToPointerThreadSafe(errorID, kIDToPointerNoLoad), nullptr);
}

// An error shader that draws: one pass with a vertex and a fragment variant.
class DrawingErrorShaderTest : public ErrorShaderTest
{
protected:
    // Replaces the grab passes with a pass that has programs, so there are stage programs to draw
    // with when another shader's variant is refused.
    SerializedShader ErrorShaderForm() const override
    {
        SerializedShader parsed;
        parsed.m_Name = "Hidden/InternalErrorShader";
        parsed.m_SubShaders.push_back(SubShaderRecord({ NormalPassRecord("ERROR", nullptr) }));
        return parsed;
    }
    // The keyword decides which variant is selected and the program type decides whether the
    // device accepts it, so a test can set the two independently.
    static SerializedSubProgram Variant(int32_t programType, int32_t keyword)
    {
        SerializedSubProgram record;
        record.m_GpuProgramType = programType;
        record.m_KeywordSet.Enable(keyword);
        return record;
    }
};

TEST_F(DrawingErrorShaderTest, DISABLED_ChildAVariantRefusedWhileDrawingDrawsTheErrorShadersFirstPassUntilTheShaderIsReset)
{
    enum { kAccepted = 23, kRefused = 24, kKeywordA = 200, kKeywordB = 201 };
    // The device must exist before GetErrorShader loads the error shader, because the programs of
    // its pass are made on this device.
    ScopedProgramTestDevice device(kGfxRendererMetal);
    device->refusedTypes.insert(kRefused);
    ASSERT_NE(GetErrorShader(), nullptr);
    const RuntimeShader* defaultRuntime = GetDefaultRuntimeShader();
    ASSERT_NE(defaultRuntime, nullptr);
    const PassState& errorPass = *defaultRuntime->GetSubShader(0).GetPass(0)->m_State;

    // The vertex stage's {A} variant is refused only when drawn: only each stage's first
    // variant gets its program while the shader is built.
    SerializedPass record = NormalPassRecord("MAIN", nullptr);
    record.m_Programs[1].m_SubPrograms.clear();
    // The order matters: {B} comes first and is accepted, so the shader builds without trouble,
    // while the refused {A} waits behind it until a draw asks for it.
    record.m_Programs[1].m_SubPrograms.push_back(Variant(kAccepted, kKeywordB));
    record.m_Programs[1].m_SubPrograms.push_back(Variant(kRefused, kKeywordA));
    record.m_Programs[2].m_SubPrograms.clear();
    record.m_Programs[2].m_SubPrograms.push_back(Variant(kAccepted, kKeywordA));
    SerializedShader parsed;
    parsed.m_Name = "Test/Refused";
    parsed.m_SubShaders.push_back(SubShaderRecord({ record }));
    // Counted after the error shader has loaded, so its programs are left out. The expected 2 are
    // the vertex {B} and the fragment {A} programs.
    const int createdBefore = device->programsCreated;
    Shader* shader = MakeShader(parsed);
    EXPECT_EQ(device->programsCreated - createdBefore, 2);
    ASSERT_TRUE(shader->HasOwnRuntime());

    ShaderPassContext context;
    // Keyword A selects the second vertex variant, the refused one, and the only fragment variant,
    // which is accepted.
    context.keywords.Enable(kKeywordA);
    SubProgram* programs[kPassStageCount] = {};
    ApplyPass(*shader->GetRuntime()->GetSubShader(0).GetPass(0), 0, nullptr, context, shader, nullptr, programs, nullptr);
    EXPECT_EQ(programs[0], nullptr);
    EXPECT_EQ(programs[1], errorPass.GetStageProgram(1)->GetSubProgram(0));
    // The fragment variant was accepted, yet it is replaced as well. The error shader's stages are
    // used as a pair and not mixed with those of the failing pass.
    EXPECT_EQ(programs[2], errorPass.GetStageProgram(2)->GetSubProgram(0));

    // The recheck finds the pass unusable; left without sub-shaders, the shader draws with the
    // default from then on.
    Shader::ProcessPendingShaders();
    EXPECT_FALSE(shader->HasOwnRuntime());
    EXPECT_EQ(shader->GetRuntime(), defaultRuntime);
    m_Shaders.erase(std::find(m_Shaders.begin(), m_Shaders.end(), shader));
    // Destroyed in the test body because the device is a local variable, gone before the fixture's
    // TearDown would reach the shader.
    Object::DestroySingleObject(shader);
    // The programs belong to this test's device.
    Shader::ReleaseDefaultShaders();
}

// Each child runs alone in a fresh process and must pass there.
void ExpectChildPasses(const char* test)
{
    // The name is the fixture and test joined by a dot. It is plain text that the compiler cannot
    // check, so renaming a child test means changing the string passed in here too.
    const ChildProcessResult child = RunTestInChildProcess(test);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // A run whose filter matches no test can also exit with 0. Looking for exactly one passed test
    // catches a misspelt or renamed child.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test."), std::string::npos) << child.output;
}

// The enabled side of the pair: it is what an ordinary run reports, and on failure it shows the
// child's output.
TEST(ErrorShaderFirstLoad, TheErrorShadersRuntimeIsTheDefaultThatNothingButShutdownDestroys)
{
    ExpectChildPasses("ErrorShaderTest.DISABLED_ChildTheErrorShadersRuntimeIsTheDefaultThatNothingButShutdownDestroys");
}

TEST(ErrorShaderFirstLoad, AVariantRefusedWhileDrawingDrawsTheErrorShadersFirstPassUntilTheShaderIsReset)
{
    ExpectChildPasses("DrawingErrorShaderTest.DISABLED_ChildAVariantRefusedWhileDrawingDrawsTheErrorShadersFirstPassUntilTheShaderIsReset");
}
}
