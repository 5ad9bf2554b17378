#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Colliders/MeshCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/Joints/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/SerializedTestObject.h"

namespace
{
// Other test suites register their own classes in this id range, and the serialized-file tests
// one with a small id that old file formats can hold.
bool IsTestType(const TypeRecord* record)
{
    const PersistentTypeID id = record->persistentTypeID;
    return (id >= 990000 && id < 1000000) || id == SerializedTestObject::kPersistentTypeID;
}

uint32_t CountEngineTypes(RuntimeTypeIndex first, uint32_t count)
{
    uint32_t engineTypes = 0;
    for (uint32_t offset = 0; offset < count; ++offset)
        engineTypes += IsTestType(GetTypeByRuntimeTypeIndex(first + offset)) ? 0 : 1;
    return engineTypes;
}

TEST(EngineClasses, FormOneTreeUnderObjectBesideThePlainTypes)
{
    const TypeRegistry* registry = GetTypeRegistry();
    EXPECT_EQ(CountEngineTypes(0, registry->GetRuntimeTypeCount()), 113u);
    EXPECT_EQ(Object::s_TypeRecord.runtimeTypeIndex, 0u);
    EXPECT_EQ(CountEngineTypes(0, Object::s_TypeRecord.descendantCount), 101u);

    EXPECT_EQ(CountEngineTypes(0, EditorExtension::s_TypeRecord.runtimeTypeIndex), 1u);
    EXPECT_LT(EditorExtension::s_TypeRecord.runtimeTypeIndex, GameManager::s_TypeRecord.runtimeTypeIndex);
    EXPECT_LT(Collider::s_TypeRecord.runtimeTypeIndex, Joint::s_TypeRecord.runtimeTypeIndex);
    EXPECT_LT(Joint::s_TypeRecord.runtimeTypeIndex, Rigidbody::s_TypeRecord.runtimeTypeIndex);

    for (uint32_t index = 0; index < registry->GetRuntimeTypeCount(); ++index)
    {
        const TypeRecord* record = GetTypeByRuntimeTypeIndex(index);
        const bool isObjectClass = record->IsDerivedFrom(&Object::s_TypeRecord);
        EXPECT_EQ(isObjectClass, record->base != nullptr || record == &Object::s_TypeRecord) << record->className;
        if (record->base != nullptr)
        {
            EXPECT_TRUE(record->IsDerivedFrom(record->base)) << record->className;
        }
    }
}

TEST(EngineClasses, AreFoundByNameAndByDerivation)
{
    EXPECT_EQ(FindTypeByName("gameobject", 1), &GameObject::s_TypeRecord);
    EXPECT_EQ(FindTypeByName("gameobject", 0), nullptr);
    EXPECT_EQ(FindTypeByName("GameObject", 0), &GameObject::s_TypeRecord);

    dynamic_array<const TypeRecord*> colliders;
    FindAllDerivedTypes(&Collider::s_TypeRecord, colliders, true);
    ASSERT_EQ(colliders.size(), 3u);
    EXPECT_EQ(colliders[0], &BoxCollider::s_TypeRecord);
    EXPECT_EQ(colliders[1], &MeshCollider::s_TypeRecord);
    EXPECT_EQ(colliders[2], &SphereCollider::s_TypeRecord);
}

TEST(EngineClasses, KeepTheirNamespaceModuleAndId)
{
    struct Case
    {
        const char* name;
        const char* classNamespace;
        const char* moduleName;
        PersistentTypeID id;
    };
    const Case cases[] = {
        { "Component", "Vorel", "Core", 2 },
        { "HingeJoint", "Vorel", "Physics", 59 },
        { "RectTransform", "UI", "Core", 224 },
        { "CanvasRenderer", "UI", "UI", 222 },
        { "Font", "TextRendering", "TextRendering", 128 },
        { "AudioSource", "", "Audio", 82 },
        { "LowerResBlitTexture", "", "Core", 1480428607 },
        { "SpriteAtlas", "", "Core", 687078895 },
        { "NavMeshSettings", "", "AI", 196 },
    };
    for (const Case& expected : cases)
    {
        const TypeRecord* record = FindTypeByName(expected.name, 0);
        ASSERT_NE(record, nullptr) << expected.name;
        EXPECT_STREQ(record->classNamespace, expected.classNamespace) << expected.name;
        EXPECT_STREQ(record->moduleName, expected.moduleName) << expected.name;
        EXPECT_EQ(record->persistentTypeID, expected.id) << expected.name;
        EXPECT_EQ(FindTypeByPersistentID(expected.id), record) << expected.name;
    }
}

TEST(EngineClasses, FactoriesMakeTheirOwnClassAndAbstractOnesNothing)
{
    dynamic_array<const TypeRecord*> classes;
    FindAllDerivedTypes(&Object::s_TypeRecord, classes, false);
    for (const TypeRecord* type : classes)
    {
        if (IsTestType(type))
            continue;
        Object* object = Object::Produce(&Object::s_TypeRecord, type, 0, kMemBaseObject, kCreateObjectDefault);
        if (type->isAbstract)
        {
            EXPECT_EQ(object, nullptr) << type->className;
            continue;
        }
        ASSERT_NE(object, nullptr) << type->className;
        EXPECT_EQ(object->GetTypeRecord(), type) << type->className;
        EXPECT_EQ(object->GetRuntimeTypeIndex(), type->runtimeTypeIndex) << type->className;
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object) << type->className;
        Object::DestroySingleObject(object);
    }
}

TEST(EngineClasses, SecondRegistrationChangesNothing)
{
    const TypeRecord* gameObject = FindTypeByPersistentID(1);
    ConsoleCapture console;
    RegisterEngineClasses();
    EXPECT_FALSE(console.Contains("conflicts"));
    EXPECT_EQ(FindTypeByPersistentID(1), gameObject);
}

TEST(MessageParameterTypes, AreRootsOfTheirOwnWithTheirIds)
{
    const struct
    {
        PersistentTypeID id;
        const char* name;
        const TypeRecord* record;
    } cases[] = {
        { 100000, "int", &PlainTypes::Int },
        { 100001, "bool", &PlainTypes::Bool },
        { 100002, "float", &PlainTypes::Float },
        { 100003, "MonoObject", &PlainTypes::MonoObject },
        { 100004, "Collision", &PlainTypes::Collision },
        { 100005, "Vector3f", &PlainTypes::Vector3f },
        { 100006, "RootMotionData", &PlainTypes::RootMotionData },
        { 100007, "Collision2D", &PlainTypes::Collision2D },
        { 100008, "AudioMixerLiveUpdateFloat", &PlainTypes::AudioMixerLiveUpdateFloat },
        { 100009, "AudioMixerLiveUpdateBool", &PlainTypes::AudioMixerLiveUpdateBool },
        { 100010, "Polygon2D", &PlainTypes::Polygon2D },
        { 100011, "void", &PlainTypes::Void },
    };
    for (const auto& expected : cases)
    {
        EXPECT_EQ(FindTypeByPersistentID(expected.id), expected.record) << expected.name;
        EXPECT_STREQ(expected.record->className, expected.name);
        EXPECT_STREQ(expected.record->moduleName, "undefined");
        EXPECT_EQ(expected.record->base, nullptr);
        EXPECT_EQ(expected.record->descendantCount, 1u) << expected.name;
        EXPECT_FALSE(expected.record->IsDerivedFrom(&Object::s_TypeRecord)) << expected.name;
    }
}

TEST(EngineModules, AreRegisteredOnceJobSystemFirst)
{
    ModuleRegistry& registry = GetModuleRegistry();
    EXPECT_TRUE(registry.m_ModulesRegistered);
    std::vector<std::string> names;
    for (const ModuleSpec* spec : registry.m_ModuleSpecs)
        names.push_back(spec->name);
    const std::vector<std::string> expected = { "JobSystem", "Core", "AI", "Animation", "Audio", "CloudWebServices", "ParticleSystem",
        "PerformanceReporting", "Physics", "TextRendering", "UI", "VorelConnect", "IMGUI", "JSONSerialize", "TLS", "VorelWebRequest",
        "VorelAnalytics", "Video", "ImageConversion", "OnlineServices", "GameCenter", "GI" };
    EXPECT_EQ(names, expected);

    const int32_t initializeCount = registry.m_InitializeCallbacks.GetCount();
    const int32_t cleanupCount = registry.m_CleanupCallbacks.GetCount();
    EXPECT_GE(initializeCount, 1);
    RegisterModules(registry);
    EXPECT_EQ(registry.m_ModuleSpecs.size(), expected.size());
    EXPECT_EQ(registry.m_InitializeCallbacks.GetCount(), initializeCount);
    EXPECT_EQ(registry.m_CleanupCallbacks.GetCount(), cleanupCount);
}

std::vector<std::string> s_ModuleCalls;

TEST(ModuleRegistry, RunsModuleCallbacksInRegistrationOrder)
{
    s_ModuleCalls.clear();
    static const ModuleSpec first = { "First", nullptr, 0 };
    static const ModuleSpec second = { "Second", nullptr, 0 };
    static const ModuleSpec quiet = { "Quiet", nullptr, 0 };
    ModuleRegistry registry;
    registry.AddModule(first, [] { s_ModuleCalls.push_back("init first"); }, [] { s_ModuleCalls.push_back("cleanup first"); });
    registry.AddModule(quiet, nullptr, nullptr);
    registry.AddModule(second, [] { s_ModuleCalls.push_back("init second"); }, [] { s_ModuleCalls.push_back("cleanup second"); });

    ASSERT_EQ(registry.m_ModuleSpecs.size(), 3u);
    EXPECT_EQ(registry.m_ModuleSpecs[1], &quiet);
    registry.m_InitializeCallbacks.Invoke();
    registry.m_CleanupCallbacks.Invoke();
    EXPECT_EQ(s_ModuleCalls, (std::vector<std::string> { "init first", "init second", "cleanup first", "cleanup second" }));
}
}
