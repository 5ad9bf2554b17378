#include "Platform/ManagedRuntime/ClassLibrary/Activator.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace System
{
OrvaneObject* Activator::CreateInstance(Type* type)
{
    if (type == nullptr)
        OrvaneRaiseArgumentNull("type");
    OrvaneClass* klass = type->_impl->klass;
    if (klass->isInterface || klass->isAbstract)
        RaiseNew<MissingMethodException>(klass->isInterface ? "Cannot create an instance of an interface." : "Cannot create an abstract class.");
    Reflection::ConstructorInfo* constructor = Reflection::Type_GetConstructor(type, OrvaneNewArrayOf<Type*>(0));
    if (constructor != nullptr)
        return constructor->Invoke(nullptr);
    if (klass->isValueType)
        return OrvaneNewObject(klass);
    const std::string message = "No parameterless constructor defined for type '" + OrvaneClassFullName(klass) + "'.";
    RaiseNew<MissingMethodException>(message.c_str());
}
}

ORVANE_CLASS(System::Activator, "System", "Activator", "mscorlib.dll", System::Object)
{
    builder.Abstract();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("CreateInstance", &System::Activator::CreateInstance, kOrvaneStatic, kOrvaneNotVirtual);
}
