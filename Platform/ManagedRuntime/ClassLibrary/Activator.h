#pragma once
// System.Activator: creating an object of a type known only at run time.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Type;

struct Activator : OrvaneObject
{
    // A new object built by the type's public parameterless constructor; a value type without
    // one comes back zeroed and boxed. ArgumentNullException for null, MissingMethodException
    // for an abstract class, an interface or a class without such a constructor; the
    // constructor's own exception arrives wrapped in TargetInvocationException.
    static OrvaneObject* CreateInstance(Type* type);
};
}
