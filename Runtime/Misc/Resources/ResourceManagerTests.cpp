#include "Runtime/Misc/Resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
ResourceManager* MakeResourceManager()
{
    return static_cast<ResourceManager*>(
        Object::Produce(&ResourceManager::s_TypeRecord, &ResourceManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

std::string Describe(const ResourceManager& manager)
{
    std::string text;
    for (const auto& [path, asset] : manager.m_Container)
        text += std::string(path.c_str()) + "=" + std::to_string(asset.GetInstanceID()) + " ";
    for (const ResourceManager::Dependency& dependency : manager.m_DependentAssets)
    {
        text += std::to_string(dependency.m_Object.GetInstanceID()) + ":";
        for (const PPtr<Object>& target : dependency.m_Dependencies)
            text += std::to_string(target.GetInstanceID()) + ",";
        text += " ";
    }
    return text;
}

ResourceManager::Dependency MakeDependency(InstanceID object, std::initializer_list<InstanceID> targets)
{
    ResourceManager::Dependency dependency;
    dependency.m_Object.SetInstanceID(object);
    for (InstanceID target : targets)
        dependency.m_Dependencies.push_back(PPtr<Object>(target));
    return dependency;
}

// Answers ids from a fixed table; other ids stay as they are.
class SwapFunctor : public GenerateIDFunctor
{
public:
    InstanceID a = 0, b = 0;
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override { return id == a ? b : id == b ? a : id; }
};

class ResourceManagerTest : public ::testing::Test
{
protected:
    ResourceManager* Make()
    {
        ResourceManager* manager = MakeResourceManager();
        m_Objects.push_back(manager);
        return manager;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }
    std::vector<Object*> m_Objects;
};

TEST_F(ResourceManagerTest, EqualPathsKeepStoredOrderAndDependenciesComeBackSortedByObject)
{
    ResourceManager* source = Make();
    source->m_Container.emplace(core::string("b"), PPtr<Object>(20));
    source->m_Container.emplace(core::string("ab"), PPtr<Object>(30));
    source->m_Container.emplace(core::string("a"), PPtr<Object>(40));
    source->m_Container.emplace(core::string("ab"), PPtr<Object>(10));
    source->m_DependentAssets.push_back(MakeDependency(8, { 2, 4 }));
    source->m_DependentAssets.push_back(MakeDependency(-6, {}));
    source->m_DependentAssets.push_back(MakeDependency(2, { 8 }));
    EXPECT_EQ(Describe(*source), "a=40 ab=30 ab=10 b=20 8:2,4, -6: 2:8, ");

    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    ResourceManager* read = Make();
    read->m_Container.emplace(core::string("stale"), PPtr<Object>(2));
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_EQ(Describe(*read), "a=40 ab=30 ab=10 b=20 -6: 2:8, 8:2,4, ");

    // Sorted on every read, so the sorted form reads back unchanged through every serializer.
    CheckObjectThroughEverySerializer(*read, MakeResourceManager, Describe);
}

TEST_F(ResourceManagerTest, StoredFormIsAMapAndADependencyVector)
{
    ResourceManager* manager = Make();
    TypeTree tree;
    BuildTypeTree(*manager, tree);
    std::string fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields += std::string(field.Name()) + ":" + field.Type() + " ";
    EXPECT_EQ(fields, "m_Container:map m_DependentAssets:vector ");

    manager->m_Container.emplace(core::string("abcde"), PPtr<Object>(6));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*manager);
    // Count, key length, five key bytes and three of padding, 12-byte reference, empty vector.
    EXPECT_EQ(bytes.size(), 4u + 4u + 8u + 12u + 4u);
}

TEST_F(ResourceManagerTest, RemappingRewritesEveryStoredReference)
{
    ResourceManager* first = Make();
    ResourceManager* second = Make();
    const InstanceID a = first->GetInstanceID();
    const InstanceID b = second->GetInstanceID();
    ResourceManager* manager = Make();
    manager->m_Container.emplace(core::string("x"), PPtr<Object>(a));
    manager->m_DependentAssets.push_back(MakeDependency(b, { a, b }));

    SwapFunctor swap;
    swap.a = a;
    swap.b = b;
    RemapPPtr remap(0, true, swap);
    manager->VirtualRedirectTransfer(remap);
    const std::string expected = "x=" + std::to_string(b) + " " + std::to_string(a) + ":" + std::to_string(b) + "," + std::to_string(a) + ", ";
    EXPECT_EQ(Describe(*manager), expected);
}
}
