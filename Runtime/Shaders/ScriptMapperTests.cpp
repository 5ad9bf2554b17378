/*
 * Checks the shader registry from its parts up to its stored form. The first two tests call the
 * name table and the choice function directly, with no mapper involved. The rest use a fixture
 * that puts a fresh mapper in the manager context, because the static lookups and the removal of
 * destroyed shaders go through that slot. Describe turns both maps into one line of text, so a
 * single comparison covers contents and order.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// The caller owns the result and has to destroy it. The shader is not registered here, so a test
// decides if and when that happens.
Shader* NewShader(const char* name, uint32_t hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    shader->SetName(name);
    shader->SetHideFlags(hideFlags);
    return shader;
}

TEST(ScriptMapper, LegacyNamesMapExactlyAndOnce)
{
    // The null rows cover a change of case, a trailing space, a name that is already new, the
    // empty string and a null pointer.
    const struct
    {
        const char* name;
        const char* replacement;
    } cases[] = {
        { "Diffuse", "Legacy Shaders/Diffuse" },
        { " Diffuse", "Legacy Shaders/Diffuse" },
        { "diffuse", nullptr },
        { "Diffuse ", nullptr },
        { "Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse" },
        { "RenderFX/Skybox", "Skybox/6 Sided" },
        { " Diffuse (fast)", "Legacy Shaders/Diffuse Fast" },
        { "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass" },
        { "Legacy Shaders/Diffuse", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
    };
    for (const auto& testCase : cases)
    {
        const char* replacement = ScriptMapper::GetLegacyShaderName(testCase.name);
        // Streaming a null char pointer is undefined, so the message swaps in a text for it. The
        // other branch needs no such care, as its rows all have a name.
        if (testCase.replacement == nullptr)
            EXPECT_EQ(replacement, nullptr) << (testCase.name ? testCase.name : "(null)");
        else
            EXPECT_STREQ(replacement, testCase.replacement) << testCase.name;
    }
}

TEST(ScriptMapper, ChoiceAmongOneNamePrefersShadersNotHiddenAsBuiltin)
{
    Shader* plain = NewShader("Test/Same", 0);
    Shader* otherPlain = NewShader("Test/Same", 0);
    Shader* builtin = NewShader("Test/Same", 61);
    // 60 is 61 without its lowest bit. One missing bit is enough for the shader to replace a
    // hidden built-in one.
    Shader* partlyHidden = NewShader("Test/Same", 60);
    // No shader is expected to have this id, so the reference resolves to null.
    const PPtr<Shader> missing(static_cast<InstanceID>(0x7FFFFF00));

    // The plain and built-in pair appears in both orders with the same result, which shows that
    // flags outweigh position. The two plain shaders show that position decides otherwise.
    const struct
    {
        std::vector<Shader*> order;
        bool withMissing;
        Shader* expected;
    } cases[] = {
        { { plain, otherPlain }, false, otherPlain },
        { { plain, builtin }, false, plain },
        { { builtin, plain }, false, plain },
        { { builtin }, false, builtin },
        { { builtin, partlyHidden }, false, partlyHidden },
        { { plain }, true, plain },
        { {}, true, nullptr },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        dynamic_array<PPtr<Shader> > candidates(kMemTempAlloc);
        for (Shader* shader : cases[i].order)
            candidates.push_back(PPtr<Shader>(shader));
        // The missing reference goes last, where it would displace an earlier choice if it were
        // not skipped. In the row without shaders it is the sole candidate, so the result is null.
        if (cases[i].withMissing)
            candidates.push_back(missing);
        EXPECT_EQ(ChooseShaderOfName(candidates), cases[i].expected) << i;
    }
    for (Shader* shader : { plain, otherPlain, builtin, partlyHidden })
        Object::DestroySingleObject(shader);
}

// A script mapper in the manager table for the test's length; the previous one comes back after.
class ScriptMapperRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetManagerFromContext(kScriptMapperSlot);
        m_Mapper = MakeScriptMapper();
        // FindShader and RemoveShader are static and reach the mapper through this slot.
        SetManagerInContext(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        // Shaders go first, while the mapper is still in the slot, because destroying a shader
        // takes it out of the registry.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        Object::DestroySingleObject(m_Mapper);
        SetManagerInContext(kScriptMapperSlot, m_Previous);
    }
    // Static, so that it can also be passed as the factory to CheckObjectThroughEverySerializer.
    static ScriptMapper* MakeScriptMapper()
    {
        return static_cast<ScriptMapper*>(
            Object::Produce(&ScriptMapper::s_TypeRecord, &ScriptMapper::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // TearDown destroys what is registered here. A test that destroys a shader itself must use
    // NewShader instead, or the shader would be destroyed twice.
    Shader* Register(const char* name, uint32_t hideFlags)
    {
        Shader* shader = NewShader(name, hideFlags);
        m_Objects.push_back(shader);
        m_Mapper->AddShader(*shader);
        return shader;
    }

    Object* m_Previous = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Objects;
};

// Ids with names come before the bar and the name index after it. One shader with id 10 named "ab"
// gives "10=ab | ab=10 ", and an empty registry gives "| ".
std::string Describe(ScriptMapper& mapper)
{
    std::string text = mapper.GetPreloadShaders() ? "preload " : "";
    for (const auto& [shader, name] : mapper.GetShaders().GetObjectToName())
        text += std::to_string(shader) + "=" + name.c_str() + " ";
    text += "| ";
    for (const auto& [name, shader] : mapper.GetShaders().GetNameToObject())
        text += std::string(name.c_str()) + "=" + std::to_string(shader.GetInstanceID()) + " ";
    return text;
}

TEST_F(ScriptMapperRegistryTest, FindShaderChoosesAmongOneNameThenTriesTheLegacyReplacementOnce)
{
    Shader* builtin = Register("Test/Same", 61);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Same"), builtin);
    // After the next line the name holds flags 61, 0, 61 in that order. The plain shader replaces
    // the first and the third does not replace it.
    Shader* plain = Register("Test/Same", 0);
    Register("Test/Same", 61);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Same"), plain);
    // A registered shader that no longer resolves is skipped.
    m_Mapper->GetShaders().Add(static_cast<InstanceID>(0x7FFFFF00), core::string("Test/Same"));
    EXPECT_EQ(ScriptMapper::FindShader("Test/Same"), plain);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Sam"), nullptr);

    // "Diffuse" itself is not registered yet, so both spellings reach this shader through the
    // table.
    Shader* legacy = Register("Legacy Shaders/Diffuse", 0);
    EXPECT_EQ(ScriptMapper::FindShader("Diffuse"), legacy);
    EXPECT_EQ(ScriptMapper::FindShader(" Diffuse"), legacy);
    EXPECT_EQ(ScriptMapper::FindShader("diffuse"), nullptr);
    // Now the name matches directly, and the table is no longer consulted for it.
    Shader* current = Register("Diffuse", 0);
    EXPECT_EQ(ScriptMapper::FindShader("Diffuse"), current);
    // "Transparent/Diffuse" maps to a name that is itself not looked up in the table again.
    Register("Transparent/Diffuse", 0);
    // The table turns this into "Legacy Shaders/Transparent/Diffuse", which is not registered, so
    // the shader just added under the shorter name is not found.
    EXPECT_EQ(ScriptMapper::FindShader("Alpha/Diffuse"), nullptr);
    EXPECT_EQ(ScriptMapper::FindShader(nullptr), nullptr);

    SetManagerInContext(kScriptMapperSlot, nullptr);
    EXPECT_EQ(ScriptMapper::FindShader("Diffuse"), nullptr);
    // The mapper has to be back before TearDown, so that the shaders destroyed there leave its
    // registry.
    SetManagerInContext(kScriptMapperSlot, m_Mapper);
}

TEST_F(ScriptMapperRegistryTest, DestroyedShadersLeaveTheRegistry)
{
    Shader* first = NewShader("Test/Gone", 0);
    Shader* second = NewShader("Test/Gone", 0);
    m_Mapper->AddShader(*first);
    m_Mapper->AddShader(*second);
    // A shader keeps the name it was first registered with.
    second->SetName("Test/Renamed");
    // The id already has an entry, so this call changes nothing and "Test/Renamed" stays unknown.
    m_Mapper->AddShader(*second);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Gone"), second);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Renamed"), nullptr);

    // Removal must look under "Test/Gone", the recorded name, although the shader now has another.
    Object::DestroySingleObject(second);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Gone"), first);
    Object::DestroySingleObject(first);
    EXPECT_EQ(ScriptMapper::FindShader("Test/Gone"), nullptr);
    EXPECT_EQ(Describe(*m_Mapper), "| ");
    EXPECT_FALSE(m_Mapper->GetShaders().Remove(static_cast<InstanceID>(0x7FFFFF00)));
}

TEST_F(ScriptMapperRegistryTest, StoredFormIsTheShaderToNameMapAndTheIndexIsRebuiltOnRead)
{
    ScriptMapper& source = *m_Mapper;
    // Bare ids are enough here, since adding, describing and storing never need the shader itself.
    source.GetShaders().Add(40, core::string("b"));
    source.GetShaders().Add(20, core::string("ab"));
    source.GetShaders().Add(30, core::string("a"));
    source.GetShaders().Add(10, core::string("ab"));
    // The left part is sorted by id. In the right part 20 comes before 10 under "ab", because it
    // was added first.
    const std::string expected = "10=ab 20=ab 30=a 40=b | a=30 ab=20 ab=10 b=40 ";
    EXPECT_EQ(Describe(source), expected);

    TypeTree tree;
    BuildTypeTree(source, tree);
    std::string fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields += std::string(field.Name()) + ":" + field.Type() + " ";
    EXPECT_EQ(fields, "m_Shaders:NameToObjectMap m_PreloadShaders:bool ");

    // Read back, the index follows the stored map's order: instance ids ascending within a name.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    // Count; four 12-byte references with names padded to 4; the bool.
    EXPECT_EQ(bytes.size(), 4u + 4u * (12u + 4u + 4u) + 1u);
    // The size above works out as 4 + 4 * 20 + 1 = 85 bytes, as each name of one or two letters is
    // padded to 4.
    ScriptMapper* read = MakeScriptMapper();
    // This entry must be gone after the read, which shows that reading replaces the registry
    // instead of merging into it.
    read->GetShaders().Add(99, core::string("stale"));
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_EQ(Describe(*read), "10=ab 20=ab 30=a 40=b | a=30 ab=10 ab=20 b=40 ");
    // The mapper read back is used because its index is already in id order. The source has 20
    // before 10, so its description would change on a round trip.
    CheckObjectThroughEverySerializer(*read, MakeScriptMapper, Describe);

    // The skip flag leaves the registry out unless the mapper preloads its shaders; reading
    // under the flag keeps what is in memory.
    EXPECT_EQ(WriteBinaryBytes(source, kTransferSkipShaderRegistry).size(), 1u);
    // The single byte holds just the preload flag. Both mappers have it off, so the reader does
    // not expect a registry either.
    ASSERT_TRUE(ReadBinaryBytes(*read, WriteBinaryBytes(source, kTransferSkipShaderRegistry), kTransferSkipShaderRegistry));
    EXPECT_EQ(Describe(*read), "10=ab 20=ab 30=a 40=b | a=30 ab=10 ab=20 b=40 ");
    source.SetPreloadShaders(true);
    EXPECT_EQ(WriteBinaryBytes(source, kTransferSkipShaderRegistry).size(), bytes.size());
    // This mapper is neither in the slot nor in m_Objects, so TearDown would not destroy it.
    Object::DestroySingleObject(read);
}

TEST_F(ScriptMapperRegistryTest, RemappingReKeysTheStoredMap)
{
    Shader* a = Register("Test/A", 0);
    Shader* b = Register("Test/B", 0);

    // Exchanging two ids is the hard case for re-keying: changing one entry at a time would run
    // into the other's key and lose a name.
    class SwapFunctor : public GenerateIDFunctor
    {
    public:
        InstanceID x = 0, y = 0;
        InstanceID GenerateInstanceID(InstanceID id, int32_t) override { return id == x ? y : id == y ? x : id; }
    } swap;
    swap.x = a->GetInstanceID();
    swap.y = b->GetInstanceID();
    RemapPPtr remap(0, true, swap);
    m_Mapper->VirtualRedirectTransfer(remap);
    // Each name has moved to the other shader's id, and both entries are still there.
    EXPECT_STREQ(m_Mapper->GetShaders().GetObjectToName().at(a->GetInstanceID()).c_str(), "Test/B");
    EXPECT_STREQ(m_Mapper->GetShaders().GetObjectToName().at(b->GetInstanceID()).c_str(), "Test/A");
}
}
