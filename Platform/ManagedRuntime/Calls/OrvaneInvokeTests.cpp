#include <gtest/gtest.h>

#include <thread>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
class OrvaneInvokeTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }

    static OrvaneMethod* Method(OrvaneClass* klass, const char* name)
    {
        return const_cast<OrvaneMethod*>(OrvaneFindMethod(klass, name, -1));
    }
};

TEST_F(OrvaneInvokeTests, StaticMethod_TakesArgumentPointersAndReturnsABoxedValue)
{
    int32_t value = 5;
    VorelEngine::Vector3 offset { 1.0f, 2.0f, 3.0f };
    void* arguments[] = { &value, &offset };
    OrvaneObject* exception = nullptr;
    OrvaneObject* result = orvane_runtime_invoke(Method(OrvaneClassOf<Game::Calculator>(), "Sum"), OrvaneClassOf<Game::Calculator>(), arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->klass, OrvaneClassOf<int32_t>());
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(result) + 16), 11);
}

TEST_F(OrvaneInvokeTests, IntPtrParameter_ReceivesTheValueAndTheResultIsBoxed)
{
    OrvaneMethod* advance = Method(OrvaneClassOf<Game::Calculator>(), "Advance");
    ASSERT_EQ(advance->parameters[0]->klass, OrvaneClassOf<void*>());
    char buffer[16] = {};
    void* address = buffer;
    int32_t bytes = 4;
    void* arguments[] = { &address, &bytes };
    OrvaneObject* exception = nullptr;
    OrvaneObject* result = orvane_runtime_invoke(advance, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->klass, OrvaneClassOf<void*>());
    EXPECT_EQ(OrvaneUnboxValue<void*>(result), buffer + 4);

    OrvaneObject* boxed[] = { OrvaneBoxValue(address), OrvaneBoxValue(int32_t(8)) };
    result = orvane_runtime_invoke_convert_args(advance, nullptr, boxed, 2, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(OrvaneUnboxValue<void*>(result), buffer + 8);
}

TEST_F(OrvaneInvokeTests, ManagedException_ArrivesInTheOutParameter)
{
    OrvaneString* message = orvane_string_new_wrapper("bad value");
    void* arguments[] = { message };
    OrvaneObject* exception = nullptr;
    EXPECT_NO_THROW(orvane_runtime_invoke(Method(OrvaneClassOf<Game::Calculator>(), "Fail"), nullptr, arguments, &exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, OrvaneClassOf<System::ArgumentException>());
    EXPECT_EQ(OrvaneDescribeException(exception), "System.ArgumentException: bad value");
}

TEST_F(OrvaneInvokeTests, InvocationFailures_BecomeManagedExceptions)
{
    struct Case
    {
        const char* name;
        void* target;
        bool withArguments;
        const char* exceptionClass;
    };
    int32_t value = 1;
    void* arguments[] = { &value };
    const Case cases[] = {
        { "AddBias", nullptr, true, "System.NullReferenceException" },              // instance method without object
        { "Scale", nullptr, false, "System.ArgumentException" },                     // arguments missing
        { "ThrowsNative", nullptr, true, "System.Exception" },                       // a C++ exception of another kind
    };
    for (const Case& c : cases)
    {
        OrvaneMethod* method = Method(OrvaneClassOf<Game::Calculator>(), c.name);
        OrvaneObject* exception = nullptr;
        EXPECT_EQ(orvane_runtime_invoke(method, c.target, c.withArguments ? arguments : nullptr, &exception), nullptr) << c.name;
        ASSERT_NE(exception, nullptr) << c.name;
        EXPECT_EQ(OrvaneClassFullName(exception->klass), c.exceptionClass) << c.name;
    }
    OrvaneObject* exception = reinterpret_cast<OrvaneObject*>(1);
    EXPECT_EQ(orvane_runtime_invoke(nullptr, nullptr, nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(OrvaneInvokeTests, ConvertArgs_UnboxesValuesAndRejectsWrongTypes)
{
    OrvaneMethod* scale = Method(OrvaneClassOf<Game::Calculator>(), "Scale");
    OrvaneObject* good[] = { OrvaneBoxValue(1.5), OrvaneBoxValue(int32_t(4)) };
    OrvaneObject* exception = nullptr;
    OrvaneObject* result = orvane_runtime_invoke_convert_args(scale, nullptr, good, 2, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(OrvaneUnboxValue<double>(result), 6.0);

    OrvaneObject* wrongType[] = { OrvaneBoxValue(1.5f), OrvaneBoxValue(int32_t(4)) };
    EXPECT_EQ(orvane_runtime_invoke_convert_args(scale, nullptr, wrongType, 2, &exception), nullptr);
    EXPECT_EQ(OrvaneClassFullName(orvane_object_get_class(exception)), "System.ArgumentException");
    EXPECT_EQ(orvane_runtime_invoke_convert_args(scale, nullptr, good, 1, &exception), nullptr);
    EXPECT_NE(exception, nullptr);

    Game::Calculator* calculator = OrvaneNew<Game::Calculator>();
    calculator->bias = 10;
    OrvaneObject* one[] = { OrvaneBoxValue(int32_t(1)) };
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(orvane_runtime_invoke_convert_args(Method(calculator->klass, "AddBias"), calculator, one, 1, &exception)), 11);
}

TEST_F(OrvaneInvokeTests, ObjectInit_RunsTheNearestParameterlessConstructor)
{
    OrvaneObject* exception = reinterpret_cast<OrvaneObject*>(1);
    OrvaneObject* error = orvane_object_new(OrvaneClassOf<System::OverflowException>());
    orvane_runtime_object_init(error, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<System::Exception*>(error)->_HResult, static_cast<int32_t>(0x80131516));
    OrvaneObject* plain = orvane_object_new(OrvaneClassOf<Game::Calculator>());
    orvane_runtime_object_init(plain, &exception);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(OrvaneInvokeTests, StaticConstructor_RunsOnceForConcurrentFirstUses)
{
    int32_t seen[2] = {};
    std::thread first([&] { orvane_thread_attach(orvane_domain_get()); seen[0] = Game::Config::GetValue(); });
    std::thread second([&] { orvane_thread_attach(orvane_domain_get()); seen[1] = Game::Config::GetValue(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], 42);
    EXPECT_EQ(seen[1], 42);
    EXPECT_EQ(Game::Config::s_Runs.load(), 1);
}

TEST_F(OrvaneInvokeTests, FailedStaticConstructor_RaisesTypeInitializationExceptionOnEveryUse)
{
    OrvaneMethod* getValue = Method(OrvaneClassOf<Game::Broken>(), "GetValue");
    for (int use = 0; use < 2; ++use)
    {
        OrvaneObject* exception = nullptr;
        orvane_runtime_invoke(getValue, nullptr, nullptr, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->klass, OrvaneClassOf<System::TypeInitializationException>());
        System::Exception* inner = static_cast<System::Exception*>(exception)->_innerException;
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->klass, OrvaneClassOf<System::ArgumentException>());
    }
    EXPECT_EQ(orvane_object_new(OrvaneClassOf<Game::Broken>()), nullptr);
}

TEST_F(OrvaneInvokeTests, ExceptionsByName_CarryTheirMessage)
{
    OrvaneObject* created = orvane_exception_from_name_msg(orvane_get_corlib(), "System", "NullReferenceException", "");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(OrvaneDescribeException(created), "System.NullReferenceException: ");
    OrvaneObject* argumentNull = orvane_get_exception_argument_null("shader");
    EXPECT_EQ(OrvaneStringToUTF8(static_cast<System::ArgumentNullException*>(argumentNull)->_paramName), "shader");
    EXPECT_EQ(OrvaneDescribeException(argumentNull), "System.ArgumentNullException: Value cannot be null.\nParameter name: shader");
    EXPECT_THROW(orvane_raise_exception(created), OrvaneExceptionWrapper);
}
}
