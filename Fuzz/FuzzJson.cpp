// JSON text read into a managed object with a field of every kind the JSON reader handles, then
// written back.
#include "Fuzz/FuzzSupport.h"
#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    StartManagedTestRuntime();
    static ScopedFixtureMonoManager manager;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string text(reinterpret_cast<const char*>(data), size);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = JsonUtility::FromJsonInternal(text, nullptr, SerializationTestClass<JsonTests::Rows>(), &exception);
    if (object != nullptr)
        JsonUtility::ToJsonInternal(object, false);
    return 0;
}
