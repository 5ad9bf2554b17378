#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
bool s_BindingStringDestroyed = false;
int s_BindingCalls = 0;

// An engine binding: it holds a native string when it raises, which must be destroyed on the way out.
struct NativeText
{
    std::string text;
    ~NativeText() { s_BindingStringDestroyed = true; }
};

void Binding_Check(OrvaneObject* object)
{
    ++s_BindingCalls;
    NativeText text { "held while raising" };
    if (object == nullptr)
        orvane_raise_exception(orvane_get_exception_argument_null("obj"));
}

// The managed members calling the bindings.
void (*s_CheckSlot)(OrvaneObject*) = nullptr;
void Check(OrvaneObject* object) { OrvaneInternalCall(s_CheckSlot, "Game.Json::Check(System.Object)")(object); }

void (*s_MissingSlot)() = nullptr;
void Missing() { OrvaneInternalCall(s_MissingSlot, "Game.Json::Missing()")(); }

class OrvaneInternalCallsTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(OrvaneInternalCallsTests, BindingRaise_IsCaughtByTypeAndUnwindsTheBindingFrame)
{
    orvane_add_internal_call("Game.Json::Check", reinterpret_cast<const void*>(&Binding_Check));
    s_BindingStringDestroyed = false;
    std::string paramName;
    try
    {
        Check(nullptr);
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        auto* exception = OrvaneAs<System::ArgumentNullException>(wrapper.Exception());
        ASSERT_NE(exception, nullptr);
        paramName = OrvaneStringToUTF8(exception->get_ParamName());
    }
    EXPECT_EQ(paramName, "obj");
    EXPECT_TRUE(s_BindingStringDestroyed);
    EXPECT_EQ(s_CheckSlot, &Binding_Check);

    const int calls = s_BindingCalls;
    Check(OrvaneNew<Game::Tracked>());
    EXPECT_EQ(s_BindingCalls, calls + 1);
}

TEST_F(OrvaneInternalCallsTests, UnregisteredSignature_RaisesMissingMethodOnEveryCall)
{
    for (int call = 0; call < 2; ++call)
    {
        try
        {
            Missing();
            FAIL() << "no exception";
        }
        catch (const OrvaneExceptionWrapper& wrapper)
        {
            EXPECT_EQ(OrvaneDescribeException(wrapper.Exception()), "System.MissingMethodException: Game.Json::Missing()");
        }
        EXPECT_EQ(s_MissingSlot, nullptr);
    }
}

TEST_F(OrvaneInternalCallsTests, Resolution_TriesTheFullSignatureThenTheName)
{
    static int full = 0;
    static int byName = 0;
    orvane_add_internal_call("Game.Json::Parse(System.String)", &full);
    orvane_add_internal_call("Game.Json::Parse", &byName);
    orvane_add_internal_call("Game.Json::get_enabled", &byName);
    EXPECT_EQ(orvane_resolve_internal_call("Game.Json::Parse(System.String)"), &full);
    EXPECT_EQ(orvane_resolve_internal_call("Game.Json::Parse(System.Int32)"), &byName);
    EXPECT_EQ(orvane_resolve_internal_call("Game.Json::get_enabled()"), &byName);
    EXPECT_EQ(orvane_resolve_internal_call("Game.Json::Other()"), nullptr);
    EXPECT_EQ(orvane_resolve_internal_call(nullptr), nullptr);
}
}
