/*
 * Gives the small managed test classes their method bodies, describes them to the managed runtime,
 * and starts that runtime. StartManagedTestRuntime registers the engine's bindings and then
 * initialises the runtime; GetManagedTestImage goes through it, so a test may ask for an image
 * first. WrapNativeObject and CollectAndRunFinalizers start nothing themselves, so the runtime has
 * to be up before they are called.
 */
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/CameraBindings.h"
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/DisplayBindings.h"
#include "Runtime/Export/InputBindings.h"
#include "Runtime/Export/MonoBehaviourBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/ResourceBindings.h"
#include "Runtime/Export/TouchScreenKeyboardBindings.h"
#include "Modules/VorelWebRequest/VorelWebRequestBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Export/YieldInstructionBindings.h"
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"

namespace ScriptingTests
{
int32_t Base::Inherited() { return 7; }
int32_t Base::Shared(int32_t amount) { return value + amount; }
void Base::NoOp() {}
// Hides Base::Shared instead of overriding it. For amount 3 this gives -3, while Base::Shared on
// an object whose value is 10 gives 13, so the result tells which of the two a lookup found.
int32_t Derived::Shared(int32_t amount) { return -amount; }
int32_t Derived::Fail(int32_t code)
{
    // Leaves by raising, so there is no return value; code 0 gives the message "zero", any other
    // code "nonzero".
    OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::ArgumentException>(), code == 0 ? "zero" : "nonzero"));
}
}

OrvaneDomain* StartManagedTestRuntime()
{
    // A function-local static: the first call runs the lambda, later calls get the same domain,
    // and a concurrent first call waits for it to finish.
    static OrvaneDomain* domain = [] {
        // The engine's bindings that the engine API's members, constructors and finalizers call.
        RegisterManagedRecordBindings();
        RegisterYieldInstructionBindings();
        RegisterObjectBindings();
        RegisterComponentBindings();
        RegisterMonoBehaviourBindings();
        RegisterResourceBindings();
        RegisterCameraBindings();
        RegisterInputBindings();
        RegisterDisplayBindings();
        RegisterTransformBindings();
        RegisterTouchScreenKeyboardBindings();
        RegisterApplicationBindings();
        RegisterVorelWebRequestBindings();
        return orvane_init("ORVANE Root Domain");
    }();
    return domain;
}

OrvaneImage* GetManagedTestImage(const char* imageName)
{
    return orvane_assembly_get_image(orvane_domain_assembly_open(StartManagedTestRuntime(), imageName));
}

void CollectAndRunFinalizers()
{
    // The first collection keeps an unreachable object that has a finalizer alive until that has
    // run; the second can reclaim it, along with whatever it alone still referenced.
    for (int pass = 0; pass < 2; ++pass)
    {
        orvane_gc_collect();
        // Finalizers run on their own thread, so without the wait the next pass could start before
        // they are done.
        OrvaneWaitForPendingFinalizers();
    }
}

ORVANE_CLASS(ScriptingTests::Base, "ScriptingTests", "Base", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(value, kOrvaneFieldPublic);
    ORVANE_METHOD("Inherited", &ScriptingTests::Base::Inherited, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Shared", &ScriptingTests::Base::Shared, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("NoOp", &ScriptingTests::Base::NoOp, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(ScriptingTests::Derived, "ScriptingTests", "Derived", kTestScriptImage, ScriptingTests::Base)
{
    // Inherited and NoOp are not registered here, so a search starting at Derived has to go on to
    // Base for them.
    ORVANE_METHOD("Shared", &ScriptingTests::Derived::Shared, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Fail", &ScriptingTests::Derived::Fail, kOrvaneStatic, kOrvaneNotVirtual);
}
ORVANE_CLASS(ScriptingTests::Outer, "ScriptingTests", "Outer", kTestScriptImage, System::Object) {}
ORVANE_CLASS(ScriptingTests::Outer::Inner, "", "Inner", kTestScriptImage, System::Object)
{
    // The namespace above is empty because a nested class is found through its outer class.
    ORVANE_NESTED_IN(ScriptingTests::Outer);
}
ORVANE_CLASS(ScriptingTests::Camera, "ScriptingTests", "Camera", kTestScriptImage, VorelEngine::MonoBehaviour) {}
ORVANE_CLASS(ScriptingTests::Plain, "ScriptingTests", "Plain", kTestScriptImage, System::Object) {}

// Lists of floats for the serialization tests; the class library registers only a few lists.
ORVANE_CLASS(System::Collections::Generic::List<float>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, float);
    System::Collections::Generic::DescribeList<float>(builder);
}

ORVANE_CLASS(ScriptingTests::CachedPtrWrapper, "ScriptingTests", "CachedPtrWrapper", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(m_CachedPtr, kOrvaneFieldPrivate);
}

ScriptingTests::CachedPtrWrapper* ScriptingTests::WrapNativeObject(void* native)
{
    CachedPtrWrapper* wrapper = OrvaneNew<CachedPtrWrapper>();
    wrapper->m_CachedPtr = native;
    return wrapper;
}
