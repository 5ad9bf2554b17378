/*
 * Checks how arguments and results cross between managed code and native bindings by running real
 * calls through the managed runtime. A test invokes a static method of a managed class by name;
 * that method forwards to an internal call, whose native function unpacks the arguments with the
 * marshalling helpers and notes what it saw in one shared record. The test then compares the
 * record, the returned value or the exception with what it expects. The runtime has to be started
 * and the native functions registered before the first call, and the record is reset for each test
 * because it outlives them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

// Managed callers of the test bindings: each member only calls its internal call, as generated
// code does, so the bindings run exactly as they would under managed code.
namespace BindingTests
{
struct Holder : OrvaneObject
{
    void* m_Ptr;
};

using ObjectArray = OrvaneArrayOf<VorelEngine::Object*>;

struct Bindings : OrvaneObject
{
    static int32_t GetInstanceID(VorelEngine::Object* self);
    static int32_t GetHolderValue(Holder* self);
    static int32_t ReadBoolean(int32_t value);
    static void ReadStrings(OrvaneString* cText, OrvaneString* engineText);
    static int32_t FillObjects(ObjectArray* objects);
    static void SetName_Injected(VorelEngine::Object* self, OrvaneString* name, int32_t& length);
};

// Each slot starts out null and is handed to OrvaneInternalCall together with the call's name. Its
// type decides how the arguments are passed, so it has to agree with the native function
// registered under that name; registration casts to a void pointer, so the compiler does not check
// this.
int32_t (*s_GetInstanceID)(VorelEngine::Object*) = nullptr;
int32_t (*s_GetHolderValue)(Holder*) = nullptr;
int32_t (*s_ReadBoolean)(int32_t) = nullptr;
void (*s_ReadStrings)(OrvaneString*, OrvaneString*) = nullptr;
int32_t (*s_FillObjects)(ObjectArray*) = nullptr;
void (*s_SetName)(VorelEngine::Object*, OrvaneString*, int32_t*) = nullptr;

int32_t Bindings::GetInstanceID(VorelEngine::Object* self)
{
    return OrvaneInternalCall(s_GetInstanceID, "ScriptingTests.Bindings::GetInstanceID(VorelEngine.Object)")(self);
}
int32_t Bindings::GetHolderValue(Holder* self)
{
    return OrvaneInternalCall(s_GetHolderValue, "ScriptingTests.Bindings::GetHolderValue(ScriptingTests.Holder)")(self);
}
// The signature string says System.Boolean but the value travels as a full int32, so a test can
// send 2 or -1, which a C++ bool could not carry.
int32_t Bindings::ReadBoolean(int32_t value)
{
    return OrvaneInternalCall(s_ReadBoolean, "ScriptingTests.Bindings::ReadBoolean(System.Boolean)")(value);
}
void Bindings::ReadStrings(OrvaneString* cText, OrvaneString* engineText)
{
    OrvaneInternalCall(s_ReadStrings, "ScriptingTests.Bindings::ReadStrings(System.String,System.String)")(cText, engineText);
}
int32_t Bindings::FillObjects(ObjectArray* objects)
{
    return OrvaneInternalCall(s_FillObjects, "ScriptingTests.Bindings::FillObjects(VorelEngine.Object[])")(objects);
}
void Bindings::SetName_Injected(VorelEngine::Object* self, OrvaneString* name, int32_t& length)
{
    // The native side gets the address of the caller's variable, so a binding that fails can leave
    // it unchanged simply by not writing.
    OrvaneInternalCall(s_SetName, "ScriptingTests.Bindings::SetName_Injected(VorelEngine.Object,System.String,System.Int32&)")(self, name, &length);
}
}

// Holder derives from System::Object and not from the engine's Object, so its native pointer is
// read with the pointer-holder helper instead of the engine-object one.
ORVANE_CLASS(BindingTests::Holder, "ScriptingTests", "Holder", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
}

ORVANE_CLASS(BindingTests::Bindings, "ScriptingTests", "Bindings", kTestScriptImage, System::Object)
{
    // The tests find methods by these strings, so they have to match the names passed to Call.
    ORVANE_METHOD("GetInstanceID", &BindingTests::Bindings::GetInstanceID, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHolderValue", &BindingTests::Bindings::GetHolderValue, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadBoolean", &BindingTests::Bindings::ReadBoolean, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadStrings", &BindingTests::Bindings::ReadStrings, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FillObjects", &BindingTests::Bindings::FillObjects, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetName_Injected", &BindingTests::Bindings::SetName_Injected, kOrvaneStatic, kOrvaneNotVirtual);
}

namespace
{
// The native side: bindings written by the conventions, and what they saw.
struct BindingRecord
{
    // Kept apart from cText because a null string and an empty one both leave cText empty.
    bool cTextWasNull = false;
    std::string cText;
    std::string engineText;
    std::vector<Object*> nativeBefore;
    // The one input among these fields: a test sets it before the call, and Binding_FillObjects
    // returns these objects as its native result.
    std::vector<Object*> nativeResult;
    std::string lastName;
};
BindingRecord s_Seen;

// Inclusive limit on the string's size: 40 is accepted, 41 is refused.
constexpr size_t kMaxNameLength = 40;

int32_t Binding_GetInstanceID(ScriptingObjectPtr self)
{
    // The pointer is dereferenced at once, which relies on the helper raising instead of returning
    // for a null or destroyed wrapper.
    return GetNativeSelfOrThrow<Object>(self)->GetInstanceID();
}

int32_t Binding_GetHolderValue(ScriptingObjectPtr self)
{
    // Reads the int32 the holder points at. The helper raises both for a null holder and for one
    // whose pointer was never set.
    return *GetPointerHolderSelfOrThrow<int32_t>(self);
}

int32_t Binding_ReadBoolean(int32_t value)
{
    return ScriptingBool(value) ? 1 : 0;
}

void Binding_ReadStrings(ScriptingStringPtr cText, ScriptingStringPtr engineText)
{
    ScriptingStringMarshaller cTextMarshaller(cText);
    ScriptingStringMarshaller engineTextMarshaller(engineText);
    const char* text = cTextMarshaller.CString();
    s_Seen.cTextWasNull = text == nullptr;
    // A std::string must not be built from a null pointer, so null is stored as empty text and
    // told apart by cTextWasNull.
    s_Seen.cText = text != nullptr ? text : "";
    s_Seen.engineText = engineTextMarshaller.EngineString().c_str();
}

int32_t Binding_FillObjects(ScriptingArrayPtr objects)
{
    ScriptingObjectArrayMarshaller marshaller(objects);
    dynamic_array<Object*>& native = marshaller.Native();
    // Copied before the clear below, because the same native array carries the input in and the
    // results out.
    s_Seen.nativeBefore.assign(native.begin(), native.end());
    native.clear();
    for (Object* object : s_Seen.nativeResult)
        native.push_back(object);
    marshaller.WriteBack();
    // This is the native count, not the number of elements written: three results for an array of
    // length 2 write two elements and still return 3.
    return static_cast<int32_t>(native.size());
}

// Reports a name that is too long through the slot instead of raising.
int32_t NativeSetName(const core::string& name, ScriptingExceptionSlot& slot)
{
    if (name.size() > kMaxNameLength)
    {
        slot.exception = CreateArgumentException("Name too long");
        return 0;
    }
    s_Seen.lastName = name.c_str();
    return static_cast<int32_t>(name.size());
}

// The self check runs before NativeSetName, so a destroyed self takes precedence over a name that
// is too long and lastName stays untouched.
void Binding_SetName_Injected(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t* length)
{
    ScriptingStringMarshaller nameMarshaller(name);
    ScriptingExceptionSlot exceptionSlot;
    GetNativeSelfOrThrow<Object>(self);
    const int32_t result = NativeSetName(nameMarshaller.EngineString(), exceptionSlot);
    // NativeSetName returns 0 on failure; testing the slot first keeps that 0 out of the caller's
    // variable.
    if (exceptionSlot.exception == nullptr)
        *length = result;
    // Raising comes last, once the native work is done. The name marshaller is still alive here,
    // so its temporary has to be released on this path too, which the allocation count in the last
    // test checks.
    exceptionSlot.RaiseIfSet();
}

void RegisterTestBindings()
{
    // SetUp runs for each test, but the bindings are registered only once per process.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Registered without a parameter list, while the managed callers ask with one, as in
    // GetInstanceID(VorelEngine.Object).
    RegisterInternalCall("ScriptingTests.Bindings::GetInstanceID", reinterpret_cast<const void*>(&Binding_GetInstanceID));
    RegisterInternalCall("ScriptingTests.Bindings::GetHolderValue", reinterpret_cast<const void*>(&Binding_GetHolderValue));
    RegisterInternalCall("ScriptingTests.Bindings::ReadBoolean", reinterpret_cast<const void*>(&Binding_ReadBoolean));
    RegisterInternalCall("ScriptingTests.Bindings::ReadStrings", reinterpret_cast<const void*>(&Binding_ReadStrings));
    RegisterInternalCall("ScriptingTests.Bindings::FillObjects", reinterpret_cast<const void*>(&Binding_FillObjects));
    RegisterInternalCall("ScriptingTests.Bindings::SetName_Injected", reinterpret_cast<const void*>(&Binding_SetName_Injected));
}

// Gives empty text for no exception, so a single string comparison covers both the successful and
// the failing cases.
std::string Describe(ScriptingExceptionPtr exception)
{
    return exception == nullptr ? "" : OrvaneDescribeException(reinterpret_cast<OrvaneObject*>(exception));
}

class ScriptingMarshallingTests : public testing::Test
{
protected:
    void SetUp() override
    {
        StartManagedTestRuntime();
        RegisterTestBindings();
        // The record is shared by all tests here, so values left by an earlier one have to be
        // dropped.
        s_Seen = BindingRecord {};
    }

    void TearDown() override
    {
        // Destroys what the test still owns. An object destroyed earlier has to be taken out of
        // m_Objects first, or it would be destroyed twice.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    static ScriptingClassPtr Class(const char* image, const char* nameSpace, const char* name)
    {
        return GetScriptingClassFromImage(reinterpret_cast<ScriptingImagePtr>(GetManagedTestImage(image)), nameSpace, name);
    }

    // An engine object with its managed wrapper already connected.
    Object* MakeWrappedObject()
    {
        Object* object = Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        // The native object is a TextAsset while its wrapper is a plain VorelEngine.Object, the
        // class the bindings take as self.
        ConnectScriptingWrapperToObject(CreateScriptingObject(Class(kTestCoreModuleImage, "VorelEngine", "Object")), object);
        m_Objects.push_back(object);
        return object;
    }

    // Answers a wrapper that outlives its engine object: a non-null managed reference with nothing
    // native behind it.
    ScriptingObjectPtr DestroyedWrapper()
    {
        Object* object = MakeWrappedObject();
        // Fetched while the object still exists, since afterwards there is nothing left to ask for
        // its wrapper.
        ScriptingObjectPtr wrapper = GetLiveScriptingWrapper(*object);
        Object::DestroySingleObject(object);
        // MakeWrappedObject added the object last, so removing the last entry removes exactly this
        // one and keeps TearDown away from it.
        m_Objects.pop_back();
        return wrapper;
    }

    // Calls a static test binding method with the arguments added by `fill`; answers the result.
    template<class Fill>
    static ScriptingObjectPtr Call(const char* method, ScriptingExceptionPtr& exception, Fill&& fill)
    {
        ScriptingInvocation invocation(Class(kTestScriptImage, "ScriptingTests", "Bindings"), method);
        // Many cases raise on purpose, and the tests inspect the exception themselves.
        invocation.logExceptions = false;
        // The arguments have to be added in the order of the method's parameters.
        fill(invocation.arguments);
        return invocation.Invoke(&exception);
    }

    std::vector<Object*> m_Objects;
};

TEST_F(ScriptingMarshallingTests, MissingEngineObjectSelf_RaisesNullReferenceWithEmptyMessage)
{
    Object* live = MakeWrappedObject();
    struct Case
    {
        const char* label;
        ScriptingObjectPtr self;
        const char* expected;
    };
    // The destroyed wrapper has to give the same exception as null. The text after the colon is
    // empty because the message is.
    const Case cases[] = {
        { "live", GetLiveScriptingWrapper(*live), "" },
        { "null", nullptr, "System.NullReferenceException: " },
        { "destroyed", DestroyedWrapper(), "System.NullReferenceException: " },
    };
    for (const Case& test : cases)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = Call("GetInstanceID", exception, [&](ScriptingArguments& arguments) { arguments.AddObject(test.self); });
        EXPECT_EQ(Describe(exception), test.expected) << test.label;
        // Only a call without an exception has a boxed result to unbox.
        if (exception == nullptr)
        {
            EXPECT_EQ(*static_cast<int32_t*>(UnboxScriptingValue(result)), live->GetInstanceID());
        }
    }
}

TEST_F(ScriptingMarshallingTests, MissingPointerHolderSelf_RaisesArgumentNullForVorelSelf)
{
    int32_t record = 42;
    ScriptingClassPtr holderClass = Class(kTestScriptImage, "ScriptingTests", "Holder");
    ScriptingObjectPtr holder = CreateScriptingObject(holderClass);
    // The holder keeps the address of this local, so record has to stay alive until the last call
    // below has read 42 through it.
    SetCachedPtrOnScriptingWrapper(holder, &record);
    ScriptingObjectPtr emptyHolder = CreateScriptingObject(holderClass);

    // Covers both ways to have no pointer: no holder at all, and a holder whose pointer was never
    // set.
    for (ScriptingObjectPtr self : { static_cast<ScriptingObjectPtr>(nullptr), emptyHolder })
    {
        ScriptingExceptionPtr exception = nullptr;
        Call("GetHolderValue", exception, [&](ScriptingArguments& arguments) { arguments.AddObject(self); });
        auto* argumentNull = OrvaneAs<System::ArgumentNullException>(reinterpret_cast<OrvaneObject*>(exception));
        ASSERT_NE(argumentNull, nullptr) << Describe(exception);
        EXPECT_EQ(OrvaneStringToUTF8(argumentNull->get_ParamName()), "_vorel_self");
    }

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Call("GetHolderValue", exception, [&](ScriptingArguments& arguments) { arguments.AddObject(holder); });
    ASSERT_EQ(exception, nullptr) << Describe(exception);
    EXPECT_EQ(*static_cast<int32_t*>(UnboxScriptingValue(result)), 42);
}

TEST_F(ScriptingMarshallingTests, BooleansReadTrueForAnyNonZeroValue)
{
    // Pairs of raw value and expected answer. 2 and -1 must both read as 1, so the conversion
    // tests for non-zero and does not compare with 1 or pass the number on.
    const std::pair<int32_t, int32_t> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { -1, 1 } };
    for (const auto& [raw, expected] : cases)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = Call("ReadBoolean", exception, [&](ScriptingArguments& arguments) { arguments.AddInt(raw); });
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(UnboxScriptingValue(result)), expected) << raw;
    }
}

TEST_F(ScriptingMarshallingTests, NullStringReachesCStringNativeAsNullAndEngineStringNativeAsEmpty)
{
    struct Case
    {
        const char* text;  // null for a null managed string
        bool cTextNull;
        const char* converted;
    };
    // Null and empty differ only for the C string reader; the engine string is empty for both. The
    // last text is four characters but five UTF-8 bytes, as its final letter takes two, which
    // shows that the text is converted and not cut to single bytes.
    const Case cases[] = {
        { nullptr, true, "" },
        { "", false, "" },
        { "caf\xc3\xa9", false, "caf\xc3\xa9" },
    };
    for (const Case& test : cases)
    {
        ScriptingStringPtr managed = test.text != nullptr ? CreateScriptingString(test.text) : nullptr;
        ScriptingExceptionPtr exception = nullptr;
        Call("ReadStrings", exception, [&](ScriptingArguments& arguments) {
            // The same managed string goes to both parameters, so the two ways of reading it are
            // compared on equal input.
            arguments.AddManagedString(managed);
            arguments.AddManagedString(managed);
        });
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(s_Seen.cTextWasNull, test.cTextNull) << (test.text ? test.text : "null");
        EXPECT_EQ(s_Seen.cText, test.converted);
        EXPECT_EQ(s_Seen.engineText, test.converted);
    }
}

TEST_F(ScriptingMarshallingTests, ObjectArray_WrittenBackUpToTheNativeCountWithinTheArray)
{
    Object* first = MakeWrappedObject();
    Object* second = MakeWrappedObject();
    Object* third = MakeWrappedObject();
    ScriptingObjectPtr dead = DestroyedWrapper();
    ScriptingClassPtr objectClass = Class(kTestCoreModuleImage, "VorelEngine", "Object");

    // Fewer native results than elements: later elements keep their values.
    ScriptingArrayPtr array = CreateScriptingArray(objectClass, sizeof(void*), 3);
    SetScriptingArrayElementPointer(array, 0, GetLiveScriptingWrapper(*first));
    SetScriptingArrayElementPointer(array, 2, dead);
    // One native result for three elements, so only element 0 may change.
    s_Seen.nativeResult = { third };
    ScriptingExceptionPtr exception = nullptr;
    Call("FillObjects", exception, [&](ScriptingArguments& arguments) { arguments.AddArray(array); });
    ASSERT_EQ(exception, nullptr) << Describe(exception);
    // Element 1 was never set and element 2 holds a destroyed wrapper; both reach native code as
    // null, yet the array itself still tells them apart afterwards.
    EXPECT_EQ(s_Seen.nativeBefore, (std::vector<Object*> { first, nullptr, nullptr }));
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(array, 0), GetLiveScriptingWrapper(*third));
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(array, 1), nullptr);
    // Had the write-back covered the whole array, this reference would have been replaced by null.
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(array, 2), dead);

    // More native results than elements: the write-back stops at the array's end. The array is
    // made one element longer and then shortened, so a write past its end would show.
    ScriptingArrayPtr shortArray = CreateScriptingArray(objectClass, sizeof(void*), 3);
    SetScriptingArrayElementPointer(shortArray, 2, dead);
    // Only the stored length changes. The memory of the third element remains, so index 2 can hold
    // a marker and be read back below.
    reinterpret_cast<OrvaneArray*>(shortArray)->length = 2;
    s_Seen.nativeResult = { first, second, third };
    Call("FillObjects", exception, [&](ScriptingArguments& arguments) { arguments.AddArray(shortArray); });
    ASSERT_EQ(exception, nullptr) << Describe(exception);
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(shortArray, 0), GetLiveScriptingWrapper(*first));
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(shortArray, 1), GetLiveScriptingWrapper(*second));
    // The third native result had no element to go to, so the marker is still there.
    EXPECT_EQ(*GetScriptingArrayElementPointerAddress(shortArray, 2), dead);
}

TEST_F(ScriptingMarshallingTests, ThrowingBinding_LeavesByReferenceResultAndReleasesTemporaries)
{
    Object* live = MakeWrappedObject();
    // 60 characters, which is over the limit of 40.
    const std::string longName(kMaxNameLength + 20, 'n');
    struct Case
    {
        const char* label;
        ScriptingObjectPtr self;
        std::string name;
        int32_t expectedLength;  // -7: untouched
        const char* expectedException;
    };
    // The first name has 10 characters, the length expected back. The second case fails at the
    // self check although its name is too long as well; the third passes that check and fails in
    // NativeSetName. Both must leave -7 in place.
    const Case cases[] = {
        { "success", GetLiveScriptingWrapper(*live), "Camera rig", 10, "" },
        { "destroyed self", DestroyedWrapper(), longName, -7, "System.NullReferenceException: " },
        { "native failure", GetLiveScriptingWrapper(*live), longName, -7, "System.ArgumentException: Name too long" },
    };
    BaseAllocator* stringAllocator = GetMemoryManager().GetAllocator(kMemString);
    for (const Case& test : cases)
    {
        ScriptingStringPtr name = CreateScriptingString(test.name.c_str());
        int32_t length = -7;
        ScriptingExceptionPtr exception = nullptr;
        // Taken after the managed string is created, so the comparison covers only what the call
        // itself allocates and releases.
        const int32_t allocationsBefore = stringAllocator->GetAllocationCount();
        Call("SetName_Injected", exception, [&](ScriptingArguments& arguments) {
            arguments.AddObject(test.self);
            arguments.AddManagedString(name);
            // Passes the address of length, which the method receives as its by-reference
            // parameter.
            arguments.AddStruct(&length);
        });
        EXPECT_EQ(stringAllocator->GetAllocationCount(), allocationsBefore) << test.label;
        EXPECT_EQ(length, test.expectedLength) << test.label;
        EXPECT_EQ(Describe(exception), test.expectedException) << test.label;
    }
    // Only the successful case stored a name; neither failing case got as far as replacing it.
    EXPECT_EQ(s_Seen.lastName, "Camera rig");
}
}
