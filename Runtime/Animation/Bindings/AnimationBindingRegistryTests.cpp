/*
 * Checks binding, conversion and change reporting against live objects. The fixture builds a root
 * and a child carrying a component with known fields; each test makes a binding by name, resolves
 * it on an object's transform, writes through the handle and then inspects the object directly.
 * Native fields, the active state and a custom binding need only the fixture, while the script
 * tests also set up a managed runtime and clear the script tables before and after use.
 */
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

namespace BindingScripts
{
enum class Gear : int32_t { Low, High };
// Has one field for each way a script field can bind: plain float, enum and reference to a native
// class.
struct Driver : VorelEngine::MonoBehaviour
{
    float speed;
    Gear gear;
    VorelEngine::Transform* target;
};
}

ORVANE_CLASS(BindingScripts::Gear, "BindingScripts", "Gear", kTestScriptImage, System::Enum) {}
ORVANE_CLASS(BindingScripts::Driver, "BindingScripts", "Driver", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(gear, kOrvaneFieldPublic);
    ORVANE_FIELD(target, kOrvaneFieldPublic);
}

// A class whose field table claims a float just past the end of its instances.
namespace BindingScripts
{
struct Overhanging : VorelEngine::MonoBehaviour
{
    float inside;
};
}

ORVANE_CLASS(BindingScripts::Overhanging, "BindingScripts", "Overhanging", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(inside, kOrvaneFieldPublic);
    // Added by hand, as the structure has no such member. A float starting at the structure's size
    // ends four bytes beyond it.
    builder.Field("outside", sizeof(BindingScripts::Overhanging), OrvaneTypeOf<float>(), kOrvaneFieldPublic);
}

namespace
{
// Its type name is none of the plain ones, so a field of this type gets no entry itself, while its
// members bind under paths such as "m_Color.r".
struct TestColor
{
    float r = 0, g = 0, b = 0, a = 0;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

// A component with one animatable field of every plain kind, a nested colour and a field that
// opts out of animation.
class AnimatedFields : public Component
{
    DECLARE_OBJECT_CLASS(AnimatedFields, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AnimatedFields(MemLabelId label) : Component(label) {}
    // Records the mode instead of acting on it, so a test can count the notifications and see
    // their kind.
    void AwakeFromLoad(int32_t mode) override { awakeModes.push_back(mode); }

    float m_Speed = 0.0f;
    bool m_Flag = false;
    uint8_t m_Toggle = 0;
    int32_t m_Count = 0;
    TestColor m_Color;
    float m_Hidden = 0.0f;
    std::vector<int32_t> awakeModes;
};

template<class TransferFunction>
void AnimatedFields::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    // The flag matches kBoolByteMeta; without it the byte would not bind and the "m_Toggle" case
    // would fail.
    transfer.Transfer(m_Toggle, "m_Toggle", 0x100);
    transfer.Align();
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Color, "m_Color");
    // The flag matches kNotAnimatableMeta, which shuts out even a float.
    transfer.Transfer(m_Hidden, "m_Hidden", 0x800000);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatedFields)
TypeRecord AnimatedFields::s_TypeRecord {};

// Components reached through a custom binding registered for their common base.
class BoundBase : public Component
{
public:
    explicit BoundBase(MemLabelId label) : Component(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
};
class BoundFirst : public BoundBase
{
public:
    using BoundBase::BoundBase;
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
};
class BoundSecond : public BoundBase
{
public:
    using BoundBase::BoundBase;
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
};
TypeRecord BoundBase::s_TypeRecord {};
TypeRecord BoundFirst::s_TypeRecord {};
TypeRecord BoundSecond::s_TypeRecord {};

// Accepts only float curves named "weight" and keeps the value in itself, not in the target, so a
// test can see that a write went through the binding. The value is mutable because the interface's
// methods are const.
class WeightBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundValue&) const override { return value; }
    void SetFloatValue(const BoundValue&, float v) const override { value = v; }
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding&) const override { return !isPPtrCurve && std::strcmp(attribute, "weight") == 0; }
    // Leaves the bound value alone; BindCustom fills in the kind, the binding and the target.
    const TypeRecord* BindValue(Object&, const GenericBinding&, BoundValue&) const override { return &PlainTypes::Float; }
    mutable float value = 0.0f;
};

// The label is passed twice: once for the allocation and once to the object's constructor.
template<class T>
Object* Produce(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<T>(label, label);
}

// The numbers are the persistent ids that bindings carry as typeID, so they must not clash with
// other types. BoundBase has no producer because only its derived classes are created.
void RegisterBindingTestTypes()
{
    RegisterTestType(&AnimatedFields::s_TypeRecord, "AnimatedFields", 990951, &Component::s_TypeRecord, Produce<AnimatedFields>, sizeof(AnimatedFields));
    RegisterTestType(&BoundBase::s_TypeRecord, "BoundBase", 990952, &Component::s_TypeRecord, nullptr, sizeof(BoundBase));
    RegisterTestType(&BoundFirst::s_TypeRecord, "BoundFirst", 990953, &BoundBase::s_TypeRecord, Produce<BoundFirst>, sizeof(BoundFirst));
    RegisterTestType(&BoundSecond::s_TypeRecord, "BoundSecond", 990954, &BoundBase::s_TypeRecord, Produce<BoundSecond>, sizeof(BoundSecond));
}
const TestTypesAtStartUp s_BindingTestTypes(RegisterBindingTestTypes);

// Repeats the hashing of the registry, whose own helper is local to its source, and must take the
// same steps for attributes set by hand to match.
uint32_t Hash(const char* text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text)));
}

class AnimationBindingRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asked before Create, which does nothing when a registry exists. Only a registry made
        // here is destroyed in TearDown, so one that was already present survives the tests.
        m_Owned = GetAnimationBindingRegistry() == nullptr;
        CreateAnimationBindingRegistry();
        m_Root = CreateGameObject("Root", "Transform", nullptr);
        m_Child = CreateGameObject("Child", "Transform", nullptr);
        m_Fields = static_cast<AnimatedFields*>(AddComponentUnchecked(*m_Child, &AnimatedFields::s_TypeRecord));
    }

    void TearDown() override
    {
        DestroyObjectImmediate(m_Child);
        DestroyObjectImmediate(m_Root);
        if (m_Owned)
            DestroyAnimationBindingRegistry();
    }

    Transform& ChildTransform() { return *static_cast<Transform*>(m_Child->QueryComponentByType(&Transform::s_TypeRecord)); }

    // Sets the path hash directly. Field and script lookups ignore it, so those tests pass an
    // arbitrary 1; it matters for the active state, where 0 is refused. The script id is 0 and
    // must be filled in by script tests.
    GenericBinding Binding(uint32_t path, const TypeRecord& type, const char* attribute)
    {
        GenericBinding binding;
        CreateGenericBinding(core::string(), &type, 0, core::string(attribute), false, binding);
        binding.path = path;
        return binding;
    }

    bool m_Owned = false;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    AnimatedFields* m_Fields = nullptr;
};
}

TEST_F(AnimationBindingRegistryTest, ActiveStateBindsOnChildrenOnly)
{
    BoundValue bound;
    Transform& rootTransform = *static_cast<Transform*>(m_Root->QueryComponentByType(&Transform::s_TypeRecord));
    // Same attribute as below, but path 0 makes it unbindable.
    EXPECT_EQ(nullptr, BindGeneric(Binding(0, GameObject::s_TypeRecord, "m_IsActive"), rootTransform, bound));
    EXPECT_EQ(&PlainTypes::Bool, BindGeneric(Binding(Hash("Child"), GameObject::s_TypeRecord, "m_IsActive"), ChildTransform(), bound));
    EXPECT_EQ(kBoundGameObjectActive, bound.boundType);
    // 0.0005 lies in the dead zone and switches the child off. The result is false although the
    // state changed, as the active state never reports a change.
    EXPECT_FALSE(SetBoundFloat(bound, 0.0005f));
    EXPECT_FALSE(m_Child->IsSelfActive());
    EXPECT_EQ(0.0f, GetBoundFloat(bound));
    SetBoundFloat(bound, 1.0f);
    EXPECT_TRUE(m_Child->IsSelfActive());
}

TEST_F(AnimationBindingRegistryTest, FieldsBindByTheirDottedPathAndConvertWrites)
{
    const struct
    {
        const char* attribute;
        float written;
        int32_t type;
        const char* what;
    } cases[] = {
        { "m_Speed", 1.5f, kBoundFloat, "float" },
        { "m_Flag", 0.0005f, kBoundBool, "bool inside the dead zone" },
        { "m_Flag", -0.002f, kBoundBool, "bool outside the dead zone" },
        { "m_Toggle", 1.0f, kBoundBool, "flagged byte" },
        { "m_Count", 2.5f, kBoundInt, "int rounds half up" },
        { "m_Count", -2.5f, kBoundInt, "negative int rounds half up" },
        { "m_Color.r", 0.25f, kBoundFloat, "nested field" },
    };
    // The cases run in order on one component, so later writes win: m_Count goes to 3 and then to
    // -2, and m_Flag goes to false and then to true.
    for (const auto& c : cases)
    {
        BoundValue bound;
        ASSERT_NE(nullptr, BindGeneric(Binding(1, AnimatedFields::s_TypeRecord, c.attribute), ChildTransform(), bound)) << c.what;
        EXPECT_EQ(c.type, bound.boundType) << c.what;
        EXPECT_EQ(m_Fields, bound.targetObject) << c.what;
        SetBoundFloat(bound, c.written);
    }
    EXPECT_EQ(1.5f, m_Fields->m_Speed);
    EXPECT_TRUE(m_Fields->m_Flag) << "the last write, -0.002, is true";
    EXPECT_EQ(1, m_Fields->m_Toggle);
    EXPECT_EQ(-2, m_Fields->m_Count);
    EXPECT_EQ(0.25f, m_Fields->m_Color.r);

    BoundValue flag;
    BindGeneric(Binding(1, AnimatedFields::s_TypeRecord, "m_Flag"), ChildTransform(), flag);
    SetBoundFloat(flag, 0.0005f);
    EXPECT_FALSE(m_Fields->m_Flag);
    BoundValue count;
    BindGeneric(Binding(1, AnimatedFields::s_TypeRecord, "m_Count"), ChildTransform(), count);
    // The field holds -2 from the loop, so storing 3 is a change. The next write, 3.2, becomes
    // floor(3.7) = 3 and is none.
    EXPECT_TRUE(SetBoundFloat(count, 2.5f));
    EXPECT_EQ(3, m_Fields->m_Count);
    EXPECT_FALSE(SetBoundFloat(count, 3.2f)) << "unchanged";

    BoundValue none;
    EXPECT_EQ(nullptr, BindGeneric(Binding(1, AnimatedFields::s_TypeRecord, "m_Hidden"), ChildTransform(), none));
    // A structure as a whole has no entry, only its members. The failed lookup also resets the
    // handle, which the next check relies on.
    EXPECT_EQ(nullptr, BindGeneric(Binding(1, AnimatedFields::s_TypeRecord, "m_Color"), ChildTransform(), none));
    EXPECT_EQ(kUnbound, none.boundType);
}

TEST_F(AnimationBindingRegistryTest, DerivedClassesReachTheBindingOfTheirRegisteredBase)
{
    // Static because the registry keeps the pointer and may outlive this test when the fixture
    // does not own it. Kind 30 is below the limit and differs from the plain type codes.
    static WeightBinding weight;
    RegisterBindingInterface(&BoundBase::s_TypeRecord, 30, &weight);
    BoundFirst* first = static_cast<BoundFirst*>(AddComponentUnchecked(*m_Child, &BoundFirst::s_TypeRecord));
    GenericBinding onFirst = Binding(1, BoundFirst::s_TypeRecord, "weight");
    GenericBinding onSecond = Binding(1, BoundSecond::s_TypeRecord, "weight");
    EXPECT_EQ(30, onFirst.customType);
    EXPECT_EQ(30, onSecond.customType);
    // The attribute name alone is not enough: this class does not derive from BoundBase, so the
    // binding is not asked.
    EXPECT_EQ(0, Binding(1, AnimatedFields::s_TypeRecord, "weight").customType);

    BoundValue bound;
    ASSERT_EQ(&PlainTypes::Float, BindGeneric(onFirst, ChildTransform(), bound));
    EXPECT_EQ(first, bound.targetObject);
    EXPECT_FALSE(SetBoundFloat(bound, 0.5f));
    EXPECT_EQ(0.5f, weight.value);
    // Creating a binding looks only at the class, so onSecond was claimed; resolving it needs a
    // component of that class, and the child has none.
    EXPECT_EQ(nullptr, BindGeneric(onSecond, ChildTransform(), bound)) << "no such component";
}

TEST_F(AnimationBindingRegistryTest, WritersNotifyTheTargetOncePerRun)
{
    BoundValue bound;
    BindGeneric(Binding(1, AnimatedFields::s_TypeRecord, "m_Speed"), ChildTransform(), bound);
    // Adding the component may already have recorded a mode, which would spoil the exact
    // comparison below.
    m_Fields->awakeModes.clear();
    for (int i = 0; i < 10; ++i)
        SetBoundFloat(bound, float(i));
    NotifyBoundTarget(*bound.targetObject);
    EXPECT_EQ(std::vector<int32_t> { 16 }, m_Fields->awakeModes);
}

TEST_F(AnimationBindingRegistryTest, ScriptFieldsBindAtTheRuntimesOffsets)
{
    ScopedFixtureMonoManager manager;
    // Drops tables left from earlier script use, whose class pointers belong to another runtime
    // setup.
    ClearScriptBindingTables();
    ScriptingClassPtr klass = FindScriptingClass(kTestScriptImage, "BindingScripts", "Driver");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponentByType(*m_Child, &MonoBehaviour::s_TypeRecord, klass, nullptr));
    ASSERT_NE(nullptr, behaviour);
    // The structure is laid over the managed instance, so the test sees the raw memory the
    // registry writes to.
    BindingScripts::Driver* driver = reinterpret_cast<BindingScripts::Driver*>(behaviour->GetInstance());
    ASSERT_NE(nullptr, driver);
    GenericBinding binding = Binding(1, MonoBehaviour::s_TypeRecord, "speed");
    // Without the id of the behaviour's script, FindScriptBehaviour would not find the component.
    binding.script = PPtr<Object>(behaviour->m_Script.GetInstanceID());

    BoundValue bound;
    ASSERT_EQ(&PlainTypes::Float, BindGeneric(binding, ChildTransform(), bound));
    EXPECT_EQ(behaviour, bound.targetObject);
    EXPECT_TRUE(SetBoundFloat(bound, 1.5f));
    EXPECT_EQ(1.5f, driver->speed);

    // The same binding is reused for the other fields by swapping the hash, since class and script
    // stay the same.
    binding.attribute = Hash("gear");
    ASSERT_EQ(&PlainTypes::Int, BindGeneric(binding, ChildTransform(), bound));
    EXPECT_EQ(kBoundScriptEnumInt, bound.boundType);
    // Rounds as floor(1.9) = 1, the value of High.
    SetBoundFloat(bound, 1.4f);
    EXPECT_EQ(BindingScripts::Gear::High, driver->gear);

    binding.attribute = Hash("target");
    // Without this mark Resolve would look for a plain type and refuse the reference entry. On
    // success the result is the referenced class, not a plain type.
    binding.isPPtrCurve = 1;
    ASSERT_EQ(&Transform::s_TypeRecord, BindGenericPPtr(binding, ChildTransform(), bound));
    EXPECT_TRUE(SetBoundPPtr(bound, ChildTransform().GetInstanceID()));
    EXPECT_NE(nullptr, driver->target);
    EXPECT_EQ(ChildTransform().GetInstanceID(), GetBoundPPtr(bound));
    EXPECT_TRUE(SetBoundPPtr(bound, 0));
    EXPECT_EQ(nullptr, driver->target);
    // Runs before the manager leaves scope, so no table outlives the classes it points to.
    ClearScriptBindingTables();
}

TEST_F(AnimationBindingRegistryTest, AScriptFieldOutsideItsInstanceIsNotBound)
{
    ScopedFixtureMonoManager manager;
    ClearScriptBindingTables();
    ScriptingClassPtr klass = FindScriptingClass(kTestScriptImage, "BindingScripts", "Overhanging");
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponentByType(*m_Child, &MonoBehaviour::s_TypeRecord, klass, nullptr));
    ASSERT_NE(nullptr, behaviour);
    GenericBinding binding = Binding(1, MonoBehaviour::s_TypeRecord, "inside");
    binding.script = PPtr<Object>(behaviour->m_Script.GetInstanceID());

    BoundValue bound;
    // Shows that the table was built and the script found, so the null for "outside" comes from
    // the missing entry.
    EXPECT_EQ(&PlainTypes::Float, BindGeneric(binding, ChildTransform(), bound)) << "the field inside binds";
    binding.attribute = Hash("outside");
    EXPECT_EQ(nullptr, BindGeneric(binding, ChildTransform(), bound)) << "a write there would land past the object";
    ClearScriptBindingTables();
}
