#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Activator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace ActivatorTest
{
struct Group : OrvaneObject
{
    int32_t spacing;

    void ctor() { spacing = 4; }
};

struct WideGroup : Group
{
    void ctor()
    {
        Group::ctor();
        spacing *= 2;
    }
};

struct AbstractGroup : OrvaneObject {};
struct NoConstructor : OrvaneObject {};
struct FailingGroup : OrvaneObject
{
    void ctor() { System::RaiseNew<System::InvalidOperationException>("refused"); }
};
}

using namespace ActivatorTest;

ORVANE_CLASS(Group, "ActivatorTest", "Group", kTestImage, System::Object)
{
    ORVANE_FIELD(spacing, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &Group::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(WideGroup, "ActivatorTest", "WideGroup", kTestImage, Group) { ORVANE_METHOD(".ctor", &WideGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual); }
ORVANE_CLASS(AbstractGroup, "ActivatorTest", "AbstractGroup", kTestImage, System::Object) { builder.Abstract(); }
ORVANE_CLASS(NoConstructor, "ActivatorTest", "NoConstructor", kTestImage, System::Object) {}
ORVANE_CLASS(FailingGroup, "ActivatorTest", "FailingGroup", kTestImage, System::Object)
{
    ORVANE_METHOD(".ctor", &FailingGroup::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using System::Activator;
using System::TypeOf;

class ManagedActivator : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(ManagedActivator, CreatesObjectsThroughTheirParameterlessConstructor)
{
    struct Case
    {
        System::Type* type;
        int32_t spacing;
    };
    for (const Case& test : { Case { TypeOf<Group*>(), 4 }, Case { TypeOf<WideGroup*>(), 8 } })
    {
        OrvaneObject* created = Activator::CreateInstance(test.type);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(System::Object_GetType(created), test.type);
        EXPECT_EQ(static_cast<Group*>(created)->spacing, test.spacing);
    }
    // Each call makes a new object.
    EXPECT_NE(Activator::CreateInstance(TypeOf<Group*>()), Activator::CreateInstance(TypeOf<Group*>()));
}

TEST_F(ManagedActivator, ValueTypesComeBackZeroedAndBoxed)
{
    OrvaneObject* boxed = Activator::CreateInstance(TypeOf<VorelEngine::Vector3>());
    ASSERT_NE(boxed, nullptr);
    const VorelEngine::Vector3 value = OrvaneUnboxValue<VorelEngine::Vector3>(boxed);
    EXPECT_EQ(value.x + value.y + value.z, 0.0f);
}

TEST_F(ManagedActivator, RaisesWhenNothingCanBeConstructed)
{
    struct Case
    {
        System::Type* type;
        const char* exception;
    };
    const Case cases[] = {
        { nullptr, "System.ArgumentNullException" },
        { TypeOf<NoConstructor*>(), "System.MissingMethodException" },
        { TypeOf<AbstractGroup*>(), "System.MissingMethodException" },
        { TypeOf<Game::ISized*>(), "System.MissingMethodException" },
        { TypeOf<FailingGroup*>(), "System.Reflection.TargetInvocationException" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(RaisedExceptionClass([&] { Activator::CreateInstance(test.type); }), test.exception) << (test.type ? OrvaneStringToUTF8(test.type->get_FullName()) : "null");
}
}
