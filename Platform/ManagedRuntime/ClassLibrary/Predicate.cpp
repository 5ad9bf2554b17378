/*
 * Registers two delegate classes with the runtime, each as an open generic definition over T0 and
 * as an instance for OrvaneObject*. The definitions register no Invoke; only the instances do.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Predicate.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

using T0 = OrvaneGenericParameter<0>;

ORVANE_CLASS(System::Predicate<T0>, "System", "Predicate`1", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

ORVANE_CLASS(System::Predicate<OrvaneObject*>, "System", "Predicate`1", "mscorlib.dll", System::MulticastDelegate)
{
    // Links the instance to its open definition, with OrvaneObject* in the place of T0.
    ORVANE_INFLATED_FROM(System::Predicate<T0>, OrvaneObject*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Predicate<OrvaneObject*>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Comparison<T0>, "System", "Comparison`1", "mscorlib.dll", System::MulticastDelegate)
{
    builder.GenericDefinition();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}

ORVANE_CLASS(System::Comparison<OrvaneObject*>, "System", "Comparison`1", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_INFLATED_FROM(System::Comparison<T0>, OrvaneObject*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Bound directly to the template instance, whose body runs the delegate and returns its
    // int32_t.
    ORVANE_METHOD("Invoke", &System::Comparison<OrvaneObject*>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}
