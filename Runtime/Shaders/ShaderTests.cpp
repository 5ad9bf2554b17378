/*
 * Tests how a Shader is written, read back, released, remapped and destroyed. Most tests fill a
 * ShaderSource, turn it into bytes with StoredBytes and read those into a shader from NewShader,
 * then look at the parsed form, the program blob and the dependencies. The blobs carry a different
 * program type per platform, so ProgramTypeOfEntry0 shows which platform the read kept. Because
 * that choice depends on the graphics device, the platform tests either install their own through
 * ScopedRendererDevice or skip when the engine already has one. Shaders and materials are engine
 * objects, which the tests destroy by hand at the end.
 */
#include "Runtime/Shaders/Shader.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
const char kCloneError[] = "Trying to clone shader (";

// A null device reporting another renderer, current for the scope.
class ScopedRendererDevice
{
public:
    // Creates a device only when there is none, so an existing one is neither replaced nor asked
    // to report another renderer. Callers have to check Owned() before relying on the renderer
    // they passed.
    explicit ScopedRendererDevice(int32_t renderer)
    {
        // The renderer kind is a member of the device base, so a local subclass is used to set it;
        // everything else stays the null device's behaviour.
        class RendererDevice : public GfxDeviceNull
        {
        public:
            explicit RendererDevice(int32_t kind) { m_Renderer = kind; }
        };
        m_Owned = !IsGfxDevice();
        if (m_Owned)
            InitializeGfxDevice(NewObjectWithLabel<RendererDevice>(kMemGfxDevice, renderer));
    }
    // Destroys just the device this scope created; one that existed before is left running for the
    // rest of the process.
    ~ScopedRendererDevice()
    {
        if (m_Owned)
            DestroyGfxDevice();
    }
    bool Owned() const { return m_Owned; }

private:
    // Fixed in the constructor: true when no device existed at that moment. It decides both the
    // cleanup and whether a test can run.
    bool m_Owned;
};

Shader* NewShader()
{
    return static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
}

// A blob of one entry whose program type tells the platforms apart.
std::vector<uint8_t> BlobOfType(uint32_t programType)
{
    // Only the program type is set, the rest keeps its defaults, since ProgramTypeOfEntry0 reads
    // back nothing else.
    ShaderBlobEntry entry;
    entry.programType = programType;
    return WriteProgramBlob({ WriteShaderBlobEntry(entry) });
}

// A small form with one sub-shader of LOD 200 holding one pass; the tests compare the LOD, the
// sub-shader count and the fallback name after a round trip. The result must outlive the writing
// of a ShaderSource that points at it, because parsedForm is a plain pointer.
SerializedShader MakeParsedForm()
{
    SerializedShader parsed;
    parsed.m_Name = "Test/Unlit";
    parsed.m_FallbackName = "Test/Fallback";
    SerializedSubShader subShader;
    SerializedPass pass;
    pass.m_Name = "MAIN";
    subShader.m_Passes.push_back(pass);
    subShader.m_LOD = 200;
    parsed.m_SubShaders.push_back(subShader);
    return parsed;
}

// The writer yields a std::vector while the reading helpers take a dynamic_array, so the bytes are
// copied across one by one.
dynamic_array<uint8_t> StoredBytes(ShaderSource& source)
{
    const std::vector<uint8_t> bytes = WriteShaderBytes(source);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    for (uint8_t byte : bytes)
        stored.push_back(byte);
    return stored;
}

// A parsed form that fills every kind of record: properties, tags, named state values, a pass
// with variants of two stages and a use pass.
void FillParsedForm(SerializedShader& parsed)
{
    parsed.m_Name = "Test/Everything";
    parsed.m_CustomEditorName = "Editor";
    SerializedProperty property;
    property.m_Name = "_Color";
    property.m_Attributes.push_back(core::string("HDR"));
    property.m_Flags = 0x20;
    property.m_DefValue[0] = 0.5f;
    property.m_DefTexture.m_DefaultName = "white";
    parsed.m_PropInfo.m_Props.push_back(property);
    SerializedShaderDependency dependency;
    dependency.from = "BaseMapShader";
    dependency.to = "Test/Base";
    parsed.m_Dependencies.push_back(dependency);

    // The passes are built as local values and pushed by copy, so a pass has to be complete before
    // it goes into the sub-shader, and the sub-shader before it goes into the parsed form.
    SerializedPass pass;
    pass.m_Name = "FORWARD";
    pass.m_State.m_Name = "FORWARD";
    // State values can take their number from a material property; storing the index of "_Cull"
    // covers a value bound by name, while the two lines after it cover plain numbers.
    FastPropertyName cull;
    cull.Init("_Cull");
    pass.m_State.culling.name = cull.index;
    pass.m_State.rtBlend[3].blendOp.val = 4.0f;
    pass.m_State.fogColor.y.val = 0.25f;
    pass.m_State.m_Tags.Add(ShaderTagID::Intern("LightMode"), ShaderTagID::Intern("ForwardBase"));
    // Bits 1 and 2 give a mask of 6 and match the two m_Programs slots filled below. Keep the mask
    // and the slots in step when adding a stage.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram vertex;
    vertex.m_BlobIndex = 0;
    vertex.m_ShaderHardwareTier = -1;
    vertex.m_Channels.AddChannel(0, 1);
    // The parameters use differing indices, sizes and flags, so a serializer that swapped or
    // dropped a field would change the written bytes.
    vertex.AddVectorParam("_Color", 0, 0, 0x80, 4);
    vertex.AddTextureParam("_MainTex", 0, 1, true, 2);
    vertex.AddConstantBuffer("PerDraw", 64);
    vertex.AddStructParam("Light", 0, 2, 32);
    vertex.AddMatrixParam("Light.transform", 0, 0, 0, 4);
    vertex.AddConstantBufferBinding("PerDraw", 1);
    vertex.AddUAVParam("_Target", 2, 3);
    vertex.AddSampler(7, 1);
    vertex.m_KeywordSet.Enable(ShaderKeyword::Create("EVERYTHING_ON"));
    pass.m_Programs[1].m_SubPrograms.push_back(vertex);
    // The second stage repeats "_MainTex" with other arguments, so parameters mixed up between
    // stages would show.
    SerializedSubProgram fragment;
    fragment.AddTextureParam("_MainTex", 3, 0, false, 3);
    pass.m_Programs[2].m_SubPrograms.push_back(fragment);

    // A use pass names a pass of another shader and has no programs of its own, which puts both
    // pass types into one sub-shader.
    SerializedPass usePass;
    usePass.m_Type = kSerializedPassUse;
    usePass.m_UseName = "Test/Base/SHADOWCASTER";
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(pass);
    subShader.m_Passes.push_back(usePass);
    subShader.m_Tags.Add(ShaderTagID::Intern("Queue"), ShaderTagID::Intern("Geometry+1"));
    subShader.m_LOD = 300;
    parsed.m_SubShaders.push_back(subShader);
}

// The bytes a shader writes, as text: equal texts mean every stored field read back alike.
std::string WrittenBytes(Shader& shader)
{
    // The length is passed explicitly because the bytes may contain zeros, at which a plain C
    // string would end.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(shader);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Tells which platform's blob a shader kept. Gives -1 when the shader has no data for entry 0,
// which differs from the types 1, 3, 4 and 6 that the tests store.
int32_t ProgramTypeOfEntry0(const Shader& shader)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!shader.GetSubProgramData(0, data, size))
        return -1;
    return GetBlobEntryProgramType(data, data + size);
}

// Sends every reference to one shader and counts the references seen.
class RedirectToShader : public GenerateIDFunctor
{
public:
    explicit RedirectToShader(InstanceID target) : m_Target(target) {}
    InstanceID GenerateInstanceID(InstanceID, int32_t) override
    {
        // Counts calls, not distinct shaders: two references to the same object add two.
        ++visits;
        return m_Target;
    }
    int visits = 0;

private:
    InstanceID m_Target;
};
}

TEST(Shader, ReadKeepsTheDevicePlatformsBlobAndTheFieldsAfterIt)
{
    // Declared first so that it is destroyed last, after everything else local to the test.
    ScopedRendererDevice device(kGfxRendererMetal);
    if (!device.Owned())
        GTEST_SKIP() << "the engine runtime owns the device";
    Shader* dependency = NewShader();
    SerializedShader parsed = MakeParsedForm();
    ShaderSource source;
    source.name = "Test/Unlit";
    source.parsedForm = &parsed;
    // The matching platform comes second on purpose: a reader that just took the first entry would
    // give type 3 instead of 6.
    source.platforms = { { 5, BlobOfType(3) }, { 14, BlobOfType(6) } };
    // Dependencies and the baked flag are checked after the read because they show that skipping
    // the unused platform's blob left the reader at the right position.
    source.dependencies = { PPtr<Shader>(dependency) };
    source.baked = true;
    const dynamic_array<uint8_t> stored = StoredBytes(source);

    Shader* shader = NewShader();
    ASSERT_TRUE(ReadBinaryBytes(*shader, stored));
    EXPECT_EQ(ProgramTypeOfEntry0(*shader), 6);
    EXPECT_STREQ(shader->GetName(), "Test/Unlit");
    ASSERT_NE(shader->GetParsedForm(), nullptr);
    ASSERT_EQ(shader->GetParsedForm()->m_SubShaders.size(), 1u);
    EXPECT_EQ(shader->GetParsedForm()->m_SubShaders[0].m_LOD, 200);
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    EXPECT_EQ(shader->GetDependencies()[0].GetInstanceID(), dependency->GetInstanceID());
    EXPECT_TRUE(shader->IsBaked());

    // The converting reader over the shader's own type tree reads the writer's bytes alike.
    TypeTree tree;
    // The tree is built from the current class, so no field really differs; what is tested is that
    // the converting path picks the same platform and reaches the same later fields.
    BuildTypeTree(*shader, tree);
    Shader* converted = NewShader();
    ASSERT_TRUE(ReadConvertingBytes(*converted, stored, tree));
    EXPECT_EQ(ProgramTypeOfEntry0(*converted), 6);
    EXPECT_EQ(converted->GetDependencies().size(), 1u);
    EXPECT_TRUE(converted->IsBaked());

    // The casts give the list one element type, as the loop deletes through the common base.
    for (Object* object : { static_cast<Object*>(shader), static_cast<Object*>(converted), static_cast<Object*>(dependency) })
        Object::DestroySingleObject(object);
}

TEST(Shader, ParsedFormSurvivesEverySerializer)
{
    Shader* shader = NewShader();
    shader->SetName("Test/Everything");
    // Fills the form in place: a new shader already has a parsed form, so the pointer needs no
    // check here.
    FillParsedForm(*shader->GetParsedForm());
    // NewShader serves as the factory for the objects read into, and WrittenBytes as the text by
    // which the original and the result are compared. A field that the writer itself leaves out
    // would therefore go unnoticed.
    CheckObjectThroughEverySerializer(*shader, NewShader, WrittenBytes);
    Object::DestroySingleObject(shader);
}

TEST(Shader, NullDeviceTakesTheFirstPlatformSilently)
{
    // The case needs no device at all, the opposite of the Metal test, so it skips whenever one
    // exists.
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ShaderSource source;
    // With no renderer to match, the first entry wins: platform 14 with type 6, not platform 9
    // with type 4.
    source.platforms = { { 14, BlobOfType(6) }, { 9, BlobOfType(4) } };
    const dynamic_array<uint8_t> stored = StoredBytes(source);

    // Starts recording before the read, so an error about an unmatched platform would be caught.
    LogRecorder log;
    Shader* shader = NewShader();
    ASSERT_TRUE(ReadBinaryBytes(*shader, stored));
    EXPECT_EQ(ProgramTypeOfEntry0(*shader), 6);
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
    // The source leaves baked unset, so the flag must read back false; the Metal test covers true.
    EXPECT_FALSE(shader->IsBaked());
    Object::DestroySingleObject(shader);
}

TEST(Shader, CopyWritesTheParsedFormWithoutProgramsAndMarksItBaked)
{
    ShaderSource source;
    SerializedShader parsed = MakeParsedForm();
    source.parsedForm = &parsed;
    source.platforms = { { 21, BlobOfType(1) } };
    const dynamic_array<uint8_t> stored = StoredBytes(source);
    Shader* shader = NewShader();
    ASSERT_TRUE(ReadBinaryBytes(*shader, stored));
    // Makes sure there are programs to lose; otherwise the empty blob of the copy would prove
    // nothing.
    ASSERT_FALSE(shader->GetProgramBlob().empty());

    LogRecorder log;
    // Writing a live shader is how a copy is made. The parsed form is still present, so the write
    // must not log the clone error.
    const dynamic_array<uint8_t> copyBytes = WriteBinaryBytes(*shader);
    EXPECT_TRUE(log.WithPrefix(kCloneError).empty());
    Shader* copy = NewShader();
    ASSERT_TRUE(ReadBinaryBytes(*copy, copyBytes));
    ASSERT_NE(copy->GetParsedForm(), nullptr);
    EXPECT_EQ(copy->GetParsedForm()->m_SubShaders.size(), 1u);
    EXPECT_STREQ(copy->GetParsedForm()->m_FallbackName.c_str(), "Test/Fallback");
    EXPECT_TRUE(copy->GetProgramBlob().empty());
    // The source was not marked as baked, so this flag comes from writing the shader, not from the
    // stored bytes.
    EXPECT_TRUE(copy->IsBaked());

    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(shader);
}

TEST(Shader, CopyAfterTheSourceDataIsReleasedLogsOnceAndHasNoSubShaders)
{
    Shader* shader = NewShader();
    shader->SetName("Test/Released");
    // Adds a sub-shader before the release, so that the empty list in the copy shows lost data and
    // not a form that was empty from the start.
    shader->GetParsedForm()->m_SubShaders.push_back(SerializedSubShader {});
    shader->ReleaseSourceData();
    ASSERT_EQ(shader->GetParsedForm(), nullptr);

    LogRecorder log;
    // The first write after the release finds no parsed form: it logs the error with the shader's
    // name and id, and puts an empty form in place, which the check after the message confirms.
    const dynamic_array<uint8_t> first = WriteBinaryBytes(*shader);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix(kCloneError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message,
        "Trying to clone shader (Test/Released) at runtime.\nAs we unload shader source data after loading it, we cannot create a copy, so error shader will be used instead.");
    EXPECT_EQ(errors[0].instanceID, shader->GetInstanceID());
    ASSERT_NE(shader->GetParsedForm(), nullptr);

    // The second write finds the form that the first one created, so the error count stays at 1
    // and the output has the same size.
    const dynamic_array<uint8_t> second = WriteBinaryBytes(*shader);
    EXPECT_EQ(log.WithPrefix(kCloneError).size(), 1u);
    EXPECT_EQ(first.size(), second.size());

    Shader* copy = NewShader();
    ASSERT_TRUE(ReadBinaryBytes(*copy, first));
    // The bytes are still readable: the copy loads as a valid shader with no sub-shaders, not as a
    // failed read.
    EXPECT_TRUE(copy->GetParsedForm()->m_SubShaders.empty());
    EXPECT_TRUE(copy->IsBaked());
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(shader);
}

TEST(Shader, ReadIntoAShaderWithoutParsedFormCreatesOne)
{
    ShaderSource source;
    SerializedShader parsed = MakeParsedForm();
    source.parsedForm = &parsed;
    const dynamic_array<uint8_t> stored = StoredBytes(source);

    Shader* shader = NewShader();
    // Drops the form a new shader starts with, so the read has to create one before it can fill
    // it.
    shader->ReleaseSourceData();
    ASSERT_TRUE(ReadBinaryBytes(*shader, stored));
    ASSERT_NE(shader->GetParsedForm(), nullptr);
    EXPECT_EQ(shader->GetParsedForm()->m_SubShaders.size(), 1u);
    Object::DestroySingleObject(shader);
}

TEST(Shader, DestroyingAShaderSwitchesItsMaterialsToTheErrorShader)
{
    // Fetched before anything is destroyed, to have the pointer that the orphaned material is
    // compared with.
    Shader* errorShader = GetErrorShader();
    Shader* dying = NewShader();
    // A second shader with its own material is the control: the switch must reach just the
    // materials of the dying shader.
    Shader* kept = NewShader();
    Material* orphaned = Material::CreateMaterial(dying, 0);
    Material* untouched = Material::CreateMaterial(kept, 0);
    Object::DestroySingleObject(dying);
    EXPECT_EQ(orphaned->GetShader(), errorShader);
    EXPECT_EQ(untouched->GetShader(), kept);
    // Materials go before the shader they still use, so destroying that shader has no material
    // left to switch.
    Object::DestroySingleObject(orphaned);
    Object::DestroySingleObject(untouched);
    Object::DestroySingleObject(kept);
}

TEST(Shader, HandlingPendingShadersMarksEveryMaterialStale)
{
    Shader* shader = NewShader();
    Material* material = Material::CreateMaterial(shader, 0);
    // Building the properties clears the stale flag. The call hands back a counted reference,
    // which is released at once so the shared record does not leak.
    material->EnsurePropertiesUpToDate()->Release();
    ASSERT_EQ(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);
    Shader::ProcessPendingShaders();   // nothing pending: nothing changes
    EXPECT_EQ(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);

    // The reset is queued here and carried out by the next ProcessPendingShaders, which is why the
    // flag is checked after that call.
    Shader::ScheduleReset(shader);
    Shader::ProcessPendingShaders();
    // The record is fetched again for each check instead of being kept in a local, since the
    // material may replace its shared record.
    EXPECT_NE(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);
    EXPECT_EQ(material->GetShader(), shader);
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(shader);
}

TEST(Shader, RemapVisitsTheDependencies)
{
    Shader* first = NewShader();
    Shader* second = NewShader();
    ShaderSource source;
    // The same shader twice: both entries must be visited and rewritten, so the count is 2
    // although there is one distinct target.
    source.dependencies = { PPtr<Shader>(first), PPtr<Shader>(first) };
    const dynamic_array<uint8_t> stored = StoredBytes(source);
    Shader* shader = NewShader();
    ASSERT_TRUE(ReadBinaryBytes(*shader, stored));

    RedirectToShader functor(second->GetInstanceID());
    RemapPPtr remap(0, true, functor);
    // The functor's return value replaces the stored id, so after the transfer both dependencies
    // point at the second shader.
    shader->VirtualRedirectTransfer(remap);
    EXPECT_EQ(functor.visits, 2);
    for (const PPtr<Shader>& dependency : shader->GetDependencies())
        EXPECT_EQ(dependency.GetInstanceID(), second->GetInstanceID());

    for (Shader* object : { shader, first, second })
        Object::DestroySingleObject(object);
}

TEST(Shader, TypeTreeAlignsTheBakedFlagButNotTheTextureMap)
{
    Shader* shader = NewShader();
    TypeTree tree;
    BuildTypeTree(*shader, tree);
    // The checks in the loop run only if the field names turn up. These flags make the test fail
    // when a field is missing or renamed, instead of passing without checking.
    bool sawBaked = false, sawTextures = false;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        // Alignment is one bit of the meta flags, so it is masked out; other bits may be set as
        // well.
        const bool aligned = (child.GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes) != 0;
        if (strcmp(child.Name(), "m_ShaderIsBaked") == 0)
        {
            sawBaked = true;
            EXPECT_TRUE(aligned);
        }
        if (strcmp(child.Name(), "m_NonModifiableTextures") == 0)
        {
            sawTextures = true;
            EXPECT_FALSE(aligned);
        }
    }
    EXPECT_TRUE(sawBaked);
    EXPECT_TRUE(sawTextures);
    Object::DestroySingleObject(shader);
}
