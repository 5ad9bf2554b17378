#pragma once
// System.Reflection.MemberInfo and BindingFlags: what the member look-ups of System.Type share.
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Type;
}

namespace System::Reflection
{
// System.Reflection.BindingFlags (the bits the look-ups here honour).
enum class BindingFlags : int32_t
{
    Default = 0,
    IgnoreCase = 1,
    DeclaredOnly = 2,
    Instance = 4,
    Static = 8,
    Public = 16,
    NonPublic = 32,
    FlattenHierarchy = 64,
    InvokeMethod = 256,
    CreateInstance = 512,
    GetField = 1024,
    SetField = 2048,
    GetProperty = 4096,
    SetProperty = 8192,
};

constexpr BindingFlags kDefaultLookup = static_cast<BindingFlags>(4 | 8 | 16);

struct MemberInfo : OrvaneObject {};

// What a reflective call raises around the called member's own exception (its inner exception).
struct TargetInvocationException : SystemException {};

// Whether a member passes the flags: its access (public or not) and kind (static or instance)
// must be asked for; an inherited one only when not DeclaredOnly, and an inherited static one
// only with FlattenHierarchy; inherited private members never.
bool BindingFlags_Accepts(BindingFlags flags, bool isStatic, bool isPublic, bool isPrivate, bool inherited);
// Name comparison under the flags (ordinal, or ignoring case with IgnoreCase).
bool BindingFlags_NameMatches(BindingFlags flags, const char* memberName, OrvaneString* name);

// A reflective call's failures: no target for an instance member, a wrong argument count, and
// an exception of the called member (as the inner exception).
[[noreturn]] void RaiseTargetException();
[[noreturn]] void RaiseTargetParameterCount();
[[noreturn]] void RaiseTargetInvocation(OrvaneObject* innerException);
// A look-up by name alone found several members.
[[noreturn]] void RaiseAmbiguousMatch();
}
