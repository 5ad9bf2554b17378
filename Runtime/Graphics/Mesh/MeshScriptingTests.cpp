/*
 * Tests the script-facing mesh functions against a real Mesh and real managed arrays. The fixture
 * supplies a scripting runtime and a two-vertex mesh, and its helpers copy elements into and out
 * of managed arrays byte by byte. Most tests call the native functions directly; the last one
 * captures the registered function pointers through a hook and calls them as scripts would, with a
 * null self.
 */
#include "Runtime/Graphics/Mesh/MeshScripting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
class MeshScriptingTest : public ::testing::Test
{
protected:
    // Two vertices set the length of every channel array read back in these tests. The mesh is
    // produced directly, without CreateMesh, so no managed wrapper is bound to it.
    MeshScriptingTest()
    {
        RegisterMeshScriptingBindings();
        m_Mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
        m_Mesh->SetName("Scripted");
        const Vector3f positions[2] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
        m_Mesh->SetVertices(positions, 2);
    }
    ~MeshScriptingTest() override { Object::DestroySingleObject(m_Mesh); }

    // A managed array of the core class holding the elements' bytes.
    template<class T>
    static ScriptingArrayPtr ManagedArray(int32_t coreClass, const std::vector<T>& elements)
    {
        // T must have the size of the core class's element, because the bytes are copied
        // unconverted: PackedColorRGBA goes with kCoreColor32, ColorRGBAf with kCoreColor.
        ScriptingArrayPtr array = CreateScriptingArray(GetOrBuildCoreScriptingClasses().Class(coreClass), sizeof(T), static_cast<int32_t>(elements.size()));
        std::memcpy(GetScriptingArrayElementAddress(array, 0, sizeof(T)), elements.data(), elements.size() * sizeof(T));
        return array;
    }

    template<class T>
    static std::vector<T> Elements(ScriptingArrayPtr array)
    {
        // The caller picks T to match the array's class; nothing here checks it. An empty or
        // zero-length array gives an empty vector.
        std::vector<T> elements(static_cast<size_t>(GetScriptingArrayLength(array)));
        if (!elements.empty())
            std::memcpy(elements.data(), GetScriptingArrayElementAddress(array, 0, sizeof(T)), elements.size() * sizeof(T));
        return elements;
    }

    // As a member it is constructed before the fixture's constructor body and destroyed after the
    // destructor body, so the runtime is there for the whole life of m_Mesh.
    ScopedFixtureMonoManager m_Manager;
    Mesh* m_Mesh = nullptr;
};
}

TEST_F(MeshScriptingTest, ChannelsReadBackAtTheAskedDimension)
{
    const float uv3[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Set 2 is stored with two components for each of the two vertices.
    m_Mesh->SetUV(2, uv3, 2, 2);
    struct Case
    {
        int32_t dimension;
        std::vector<float> values;   // empty: no array
    };
    // Asking for more components than are stored pads with zeros, the fourth included: (0.25, 0.5)
    // reads as (0.25, 0.5, 0, 0). Dimensions 5 and 1 have no managed vector class and give null.
    const Case cases[] = {
        {4, {0.25f, 0.5f, 0, 0, 0.75f, 1.0f, 0, 0}},
        {3, {0.25f, 0.5f, 0, 0.75f, 1.0f, 0}},
        {2, {0.25f, 0.5f, 0.75f, 1.0f}},
        {5, {}},
        {1, {}},
    };
    for (const Case& test : cases)
    {
        ScriptingArrayPtr array = AllocExtractMeshComponentFromScript(*m_Mesh, kVertexChannelTexCoord0 + 2, 0, test.dimension);
        if (test.values.empty())
        {
            EXPECT_EQ(array, nullptr) << "dimension " << test.dimension;
            continue;
        }
        ASSERT_NE(array, nullptr) << "dimension " << test.dimension;
        ASSERT_EQ(GetScriptingArrayLength(array), 2) << "dimension " << test.dimension;
        std::vector<float> values(test.values.size());
        // Copies both vertices at once; at dimension 3 that is six floats, 24 bytes.
        std::memcpy(values.data(), GetScriptingArrayElementAddress(array, 0, 4 * test.dimension), values.size() * sizeof(float));
        EXPECT_EQ(values, test.values) << "dimension " << test.dimension;
    }
}

TEST_F(MeshScriptingTest, ColourTypeChoosesTheStoredFormat)
{
    const std::vector<PackedColorRGBA> bytes = {PackedColorRGBA(255, 0, 51, 255), PackedColorRGBA(0, 0, 0, 0)};
    SetMeshComponentFromArrayFromScript(*m_Mesh, kVertexChannelColor, 2, 4, ManagedArray(kCoreColor32, bytes), 2);
    // The channel's stored format follows the colour type last set; it is not converted to a fixed
    // one.
    EXPECT_EQ(m_Mesh->GetVertexData().channels.channels[kVertexChannelColor].format, kChannelFormatColor32);
    // Read back as floats: bytes over 255.
    const std::vector<ColorRGBAf> asFloats = Elements<ColorRGBAf>(AllocExtractMeshComponentFromScript(*m_Mesh, kVertexChannelColor, 0, 4));
    ASSERT_EQ(asFloats.size(), 2u);
    // The blue byte 51 becomes 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(asFloats[0].b, 0.2f);

    const std::vector<ColorRGBAf> floats = {ColorRGBAf(2, 0, 0, 1), ColorRGBAf(0, 0.5f, 0, 1)};
    SetMeshComponentFromArrayFromScript(*m_Mesh, kVertexChannelColor, 0, 4, ManagedArray(kCoreColor, floats), 2);
    // Setting float colours over byte colours switches the channel's format.
    EXPECT_EQ(m_Mesh->GetVertexData().channels.channels[kVertexChannelColor].format, kChannelFormatFloat32);
    const std::vector<ColorRGBAf> read = Elements<ColorRGBAf>(AllocExtractMeshComponentFromScript(*m_Mesh, kVertexChannelColor, 0, 4));
    ASSERT_EQ(read.size(), 2u);
    // A red of 2 lies above the byte range's maximum of 1, so reading it back intact shows that
    // the floats were stored unclamped.
    EXPECT_EQ(read[0].r, 2.0f);
    const std::vector<PackedColorRGBA> packed = Elements<PackedColorRGBA>(AllocExtractMeshComponentFromScript(*m_Mesh, kVertexChannelColor, 2, 4));
    ASSERT_EQ(packed.size(), 2u);
    // 0.5 * 255 is 127.5, which rounds up to 128; truncation would give 127.
    EXPECT_EQ(packed[1].g, 128);
}

TEST_F(MeshScriptingTest, ChannelsWithoutSettersAndUnreadableChannelsLog)
{
    const std::vector<ColorRGBAf> weights = {ColorRGBAf(1, 0, 0, 0), ColorRGBAf(1, 0, 0, 0)};
    // Remembered so that the end of the test can show that no refused call added or removed a
    // channel.
    const uint32_t channels = m_Mesh->GetVertexData().channelMask;
    // Both blend channels exist but have no setter; 14 is one past the last channel and -1 lies
    // below the first.
    for (int32_t channel : {int32_t(kVertexChannelBlendWeights), int32_t(kVertexChannelBlendIndices), 14, -1})
    {
        LogRecorder log;
        SetMeshComponentFromArrayFromScript(*m_Mesh, channel, 0, 4, ManagedArray(kCoreColor, weights), 2);
        EXPECT_EQ(log.WithPrefix("Mesh component setting not implemented").size(), 1u) << "channel " << channel;
    }
    // A texture-coordinate dimension without a managed vector sets nothing and says nothing.
    LogRecorder log;
    // The two colours take 32 bytes while two five-float elements would need 40, so the empty log
    // also shows that the dimension is rejected before the array size is checked.
    SetMeshComponentFromArrayFromScript(*m_Mesh, kVertexChannelTexCoord0, 0, 5, ManagedArray(kCoreColor, weights), 2);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(m_Mesh->GetVertexData().channelMask, channels);

    // The message is logged whether or not the mesh is readable, since the function does not test
    // that.
    MeshScripting::PrintErrorCantAccessChannel(*m_Mesh, kVertexChannelNormal);
    EXPECT_EQ(log.WithPrefix("Not allowed to access normals on mesh 'Scripted' (isReadable is false; Read/Write must be enabled in import settings)").size(), 1u);
    EXPECT_FALSE(MeshScripting::HasChannel(*m_Mesh, -1));
    EXPECT_TRUE(MeshScripting::HasChannel(*m_Mesh, kVertexChannelPosition));
}

namespace
{
std::map<std::string, const void*>& MeshBindingsSeen()
{
    // Static because the registration hook is a plain function and has no other way to hand its
    // findings to the test.
    static std::map<std::string, const void*> s_Seen;
    return s_Seen;
}

void RecordMeshBinding(const char* name, const void* function)
{
    // The prefix must match at position 0 and includes the colons, which keeps
    // "VorelEngine.MeshFilter::set_mesh" out.
    if (std::string(name).rfind("VorelEngine.Mesh::", 0) == 0)
        MeshBindingsSeen()[name] = function;
}

template<class Function>
Function* MeshBinding(const char* name)
{
    // The Function type must repeat the wrapper's exact signature, as the stored pointer no longer
    // carries it. Looking up an unknown name inserts a null entry, so the test checks the name
    // before calling.
    return reinterpret_cast<Function*>(const_cast<void*>(MeshBindingsSeen()[name]));
}
}

TEST_F(MeshScriptingTest, EveryInstanceBindingRaisesForANullMesh)
{
    AddInternalCallRegistrationHook(&RecordMeshBinding);
    // The fixture's constructor registered the bindings before the hook was added, so they are
    // registered again for it to record them.
    RegisterMeshScriptingBindings();
    typedef ScriptingObjectPtr Self;
    // Internal_Create is left out because it accepts a null self. The remaining arguments are
    // plain placeholders, since resolving self has to raise before they are used.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetIndicesImpl", [] { MeshBinding<ScriptingArrayPtr(Self, int32_t, int32_t)>("VorelEngine.Mesh::GetIndicesImpl")(nullptr, 0, 1); }},
        {"SetIndicesImpl", [] { MeshBinding<void(Self, int32_t, int32_t, ScriptingArrayPtr, int32_t, int32_t, int32_t)>("VorelEngine.Mesh::SetIndicesImpl")(nullptr, 0, 0, nullptr, 0, 1, 0); }},
        {"PrintErrorCantAccessChannel", [] { MeshBinding<void(Self, int32_t)>("VorelEngine.Mesh::PrintErrorCantAccessChannel")(nullptr, 0); }},
        {"HasChannel", [] { MeshBinding<bool(Self, int32_t)>("VorelEngine.Mesh::HasChannel")(nullptr, 0); }},
        {"SetArrayForChannelImpl", [] { MeshBinding<void(Self, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t)>("VorelEngine.Mesh::SetArrayForChannelImpl")(nullptr, 0, 0, 3, nullptr, 0); }},
        {"GetAllocArrayFromChannelImpl", [] { MeshBinding<ScriptingArrayPtr(Self, int32_t, int32_t, int32_t)>("VorelEngine.Mesh::GetAllocArrayFromChannelImpl")(nullptr, 0, 0, 3); }},
        {"get_canAccess", [] { MeshBinding<bool(Self)>("VorelEngine.Mesh::get_canAccess")(nullptr); }},
        {"get_subMeshCount", [] { MeshBinding<int32_t(Self)>("VorelEngine.Mesh::get_subMeshCount")(nullptr); }},
        {"ClearImpl", [] { MeshBinding<void(Self, int32_t)>("VorelEngine.Mesh::ClearImpl")(nullptr, 1); }},
        {"RecalculateBoundsImpl", [] { MeshBinding<void(Self)>("VorelEngine.Mesh::RecalculateBoundsImpl")(nullptr); }},
    };
    for (const auto& [name, call] : calls)
    {
        // Stops the test on a missing or renamed binding, which would otherwise be called through
        // a null pointer.
        ASSERT_NE(MeshBindingsSeen()[std::string("VorelEngine.Mesh::") + name], nullptr) << name;
        // The text is the exception's type followed by an empty message.
        EXPECT_EQ(DescribeRaised(call), "System.NullReferenceException: ") << name;
    }
}
