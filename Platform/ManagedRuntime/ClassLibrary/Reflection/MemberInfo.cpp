#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MemberInfo.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
using System::Reflection::BindingFlags;

bool Has(BindingFlags flags, BindingFlags bit) { return (static_cast<int32_t>(flags) & static_cast<int32_t>(bit)) != 0; }
}

namespace System::Reflection
{
struct AmbiguousMatchException : SystemException {};
struct TargetException : SystemException {};
struct TargetParameterCountException : SystemException {};

bool BindingFlags_Accepts(BindingFlags flags, bool isStatic, bool isPublic, bool isPrivate, bool inherited)
{
    if (!Has(flags, isStatic ? BindingFlags::Static : BindingFlags::Instance))
        return false;
    if (!Has(flags, isPublic ? BindingFlags::Public : BindingFlags::NonPublic))
        return false;
    if (!inherited)
        return true;
    if (Has(flags, BindingFlags::DeclaredOnly) || isPrivate)
        return false;
    return !isStatic || Has(flags, BindingFlags::FlattenHierarchy);
}

bool BindingFlags_NameMatches(BindingFlags flags, const char* memberName, OrvaneString* name)
{
    OrvaneString* member = OrvaneNewString(memberName);
    return Has(flags, BindingFlags::IgnoreCase) ? String_CompareIgnoreCase(member, name, true) == 0 : String_Equals(member, name);
}

void RaiseTargetException() { RaiseNew<TargetException>("Non-static method requires a target."); }
void RaiseTargetParameterCount() { RaiseNew<TargetParameterCountException>("Parameter count mismatch."); }
void RaiseAmbiguousMatch() { RaiseNew<AmbiguousMatchException>("Ambiguous match found."); }

void RaiseTargetInvocation(OrvaneObject* innerException)
{
    OrvaneObject* exception = OrvaneCreateException(OrvaneClassOf<TargetInvocationException>(), "Exception has been thrown by the target of an invocation.");
    if (exception != nullptr)
        static_cast<Exception*>(exception)->_innerException = static_cast<Exception*>(innerException);
    OrvaneRaise(exception);
}
}

ORVANE_CLASS(System::Reflection::BindingFlags, "System.Reflection", "BindingFlags", "mscorlib.dll", System::Enum) {}
ORVANE_CLASS(System::Reflection::MemberInfo, "System.Reflection", "MemberInfo", "mscorlib.dll", System::Object) { builder.Abstract(); }
ORVANE_CLASS(System::Reflection::AmbiguousMatchException, "System.Reflection", "AmbiguousMatchException", "mscorlib.dll", System::SystemException) {}
ORVANE_CLASS(System::Reflection::TargetException, "System.Reflection", "TargetException", "mscorlib.dll", System::SystemException) {}
ORVANE_CLASS(System::Reflection::TargetParameterCountException, "System.Reflection", "TargetParameterCountException", "mscorlib.dll", System::SystemException) {}
ORVANE_CLASS(System::Reflection::TargetInvocationException, "System.Reflection", "TargetInvocationException", "mscorlib.dll", System::SystemException) {}
