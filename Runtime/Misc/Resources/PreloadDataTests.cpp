#include "Runtime/Misc/Resources/PreloadData.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
PreloadData* MakePreloadData()
{
    return static_cast<PreloadData*>(Object::Produce(&PreloadData::s_TypeRecord, &PreloadData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

std::string Describe(const PreloadData& data)
{
    std::string text = data.GetName();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (InstanceID id : data.m_Assets)
        text += " " + std::to_string(id);
#pragma GCC diagnostic pop
    for (const core::string& name : data.m_Dependencies)
        text += " '" + std::string(name.c_str()) + "'";
    return text + (data.m_ExplicitDataLayout ? " explicit" : " implicit");
}

// The root's fields as "name:type", with "/align" for fields followed by alignment.
std::string DescribeFields(const TypeTree& tree)
{
    std::string text;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        text += std::string(field.Name()) + ":" + field.Type();
        if (field.GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes)
            text += "/align";
        text += " ";
    }
    return text;
}

// The layout of an older PreloadData, stored before the explicit-layout flag existed.
struct PreloadDataWithoutLayoutFlag
{
    core::string m_Name { "old" };
    dynamic_array<PPtr<Object> > m_Assets { kMemTempAlloc };
    dynamic_array<core::string> m_Dependencies { kMemTempAlloc };

    static const char* GetTypeString() { return "PreloadData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Assets, "m_Assets");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
    }
};

// Answers ids from a fixed table; other ids stay as they are.
class SwapFunctor : public GenerateIDFunctor
{
public:
    InstanceID a = 0, b = 0;
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override { return id == a ? b : id == b ? a : id; }
};

class PreloadDataTest : public ::testing::Test
{
protected:
    PreloadData* Make()
    {
        PreloadData* data = MakePreloadData();
        m_Objects.push_back(data);
        return data;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    dynamic_array<Object*> m_Objects { kMemTempAlloc };
};
}

TEST_F(PreloadDataTest, FieldsSurviveEveryStreamSerializer)
{
    PreloadData& source = *Make();
    source.SetName("shared");
    for (InstanceID id : { 14, -6, 0, 22 })
        source.m_Assets.push_back(id);
    for (const char* name : { "archive:/one/one", "", "a dependency name longer than sixteen bytes" })
        source.m_Dependencies.push_back(core::string(name));
    source.m_ExplicitDataLayout = true;

    TypeTree tree;
    BuildTypeTree(source, tree);
    EXPECT_EQ(DescribeFields(tree), "m_Name:string/align m_Assets:vector/align m_Dependencies:vector/align m_ExplicitDataLayout:bool ");
    const TypeTreeIterator element = tree.Root().Children().Next().Children().Children().Next();
    EXPECT_STREQ(element.Type(), "PPtr<Object>");

    // A plain read replaces what the object held.
    auto makeStale = [] {
        PreloadData* data = MakePreloadData();
        data->m_Dependencies.push_back(core::string("a stale name that the read must replace"));
        return data;
    };
    CheckObjectThroughEverySerializer(source, makeStale, Describe);
}

TEST_F(PreloadDataTest, ConvertingReadOfDataWithoutTheLayoutFlagKeepsIt)
{
    PreloadDataWithoutLayoutFlag old;
    old.m_Dependencies.push_back(core::string("dep"));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);

    for (bool flag : { false, true })
    {
        PreloadData& data = *Make();
        data.m_ExplicitDataLayout = flag;
        EXPECT_TRUE(ReadConvertingBytes(data, bytes, tree));
        EXPECT_EQ(Describe(data), std::string("old 'dep'") + (flag ? " explicit" : " implicit"));
    }
    old.m_Dependencies.clear_dealloc();
}

TEST_F(PreloadDataTest, RemapPassesEveryAssetThroughTheFunctorAndGetAssetsCopiesThem)
{
    PreloadData& data = *Make();
    SwapFunctor functor;
    functor.a = Make()->GetInstanceID();
    functor.b = Make()->GetInstanceID();
    data.m_Assets.push_back(functor.a);
    data.m_Assets.push_back(functor.b);
    data.m_Assets.push_back(functor.a);

    RemapPPtr remap(0, true, functor);
    data.VirtualRedirectTransfer(remap);

    dynamic_array<InstanceID> assets(kMemTempAlloc);
    data.GetAssets(assets);
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0], functor.b);
    EXPECT_EQ(assets[1], functor.a);
    EXPECT_EQ(assets[2], functor.b);
}
