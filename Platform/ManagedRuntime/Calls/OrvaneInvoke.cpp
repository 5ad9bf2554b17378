// Calls from native code into managed methods: each one catches managed exceptions into the
// caller's exception slot, so none unwinds a native frame.
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
bool IsStatic(const OrvaneMethod* method) { return (method->flags & kOrvaneMethodStatic) != 0; }
// Only the constructors' names start with a dot, so an ordinary method is told apart by its first
// character instead of a string comparison on every call.
bool IsConstructor(const OrvaneMethod* method) { return method->name[0] == '.' && std::strcmp(method->name, ".ctor") == 0; }

OrvaneObject* Invoke(OrvaneMethod* method, void* target, void** arguments)
{
    if (method->invoker == nullptr)
        OrvaneRaiseMissingMethod(method->name);
    // Static methods and constructors run the class's static constructor first.
    if (IsStatic(method) || IsConstructor(method))
        OrvaneEnsureClassInitialized(method->klass);
    if (!IsStatic(method) && target == nullptr)
        OrvaneRaiseNullReference();
    if (method->parameterCount > 0 && arguments == nullptr)
        OrvaneRaiseMissingArgument();
    return method->invoker(method, target, arguments);
}

bool IsCompatibleValue(const OrvaneClass* expected, const OrvaneClass* actual)
{
    if (expected == actual)
        return true;
    if (actual->isEnum && actual->enumBaseType->klass == expected)
        return true;
    return expected->isEnum && expected->enumBaseType->klass == actual;
}

[[noreturn]] void RaiseNotConvertible(const OrvaneClass* from, const OrvaneClass* to)
{
    const std::string message = "Object of type '" + OrvaneClassFullName(from) + "' cannot be converted to type '" + OrvaneClassFullName(to) + "'.";
    OrvaneRaiseArgument(message.c_str());
}

// What the invoker receives for one argument object; value arguments point into their box, or
// into zeroed scratch memory for null.
void* ConvertArgument(const OrvaneType* type, OrvaneObject** slot, std::vector<std::unique_ptr<unsigned char[]>>& scratch)
{
    OrvaneObject* object = *slot;
    const OrvaneClass* klass = type->klass;
    if (!klass->isValueType)
    {
        if (object != nullptr && !OrvaneIsAssignable(klass, object->klass))
            RaiseNotConvertible(object->klass, klass);
        return type->byReference ? static_cast<void*>(slot) : static_cast<void*>(object);
    }
    if (object == nullptr)
    {
        scratch.emplace_back(new unsigned char[static_cast<size_t>(klass->valueSize) + 1]());
        return scratch.back().get();
    }
    if (!IsCompatibleValue(klass, object->klass))
        RaiseNotConvertible(object->klass, klass);
    return object + 1;
}
}

extern "C" {

OrvaneObject* orvane_runtime_invoke(OrvaneMethod* method, void* target, void** arguments, OrvaneObject** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    OrvaneRegisterCurrentThread();
    OrvaneObject* result = nullptr;
    OrvaneCatchManaged(exception, [&] { result = Invoke(method, target, arguments); });
    return result;
}

OrvaneObject* orvane_runtime_invoke_convert_args(OrvaneMethod* method, void* target, OrvaneObject** arguments, int32_t argumentCount,
    OrvaneObject** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    OrvaneRegisterCurrentThread();
    OrvaneObject* result = nullptr;
    OrvaneCatchManaged(exception, [&] {
        if (argumentCount != method->parameterCount || (argumentCount > 0 && arguments == nullptr))
            OrvaneRaiseArgument("Parameter count mismatch.");
        std::vector<std::unique_ptr<unsigned char[]>> scratch;
        std::vector<void*> converted(static_cast<size_t>(argumentCount) + 1, nullptr);
        for (int32_t i = 0; i < argumentCount; ++i)
            converted[i] = ConvertArgument(method->parameters[i], &arguments[i], scratch);
        result = Invoke(method, target, converted.data());
    });
    return result;
}

void orvane_runtime_object_init(OrvaneObject* object, OrvaneObject** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;
    OrvaneRegisterCurrentThread();
    OrvaneCatchManaged(exception, [&] {
        // A class without its own parameterless constructor runs its parent's, as a compiler's default one does.
        for (const OrvaneClass* klass = object->klass; klass != nullptr; klass = klass->parent)
        {
            if (const OrvaneMethod* constructor = OrvaneFindMethod(klass, ".ctor", 0))
            {
                Invoke(const_cast<OrvaneMethod*>(constructor), object, nullptr);
                return;
            }
        }
    });
}
}
