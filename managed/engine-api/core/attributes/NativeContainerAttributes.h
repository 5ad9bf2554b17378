#pragma once
// Markers that native containers and the jobs using them carry: how a container may be read,
// written or freed when a job runs over it. Only the engine's look-up by name reads them here.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

#define VOREL_COLLECTIONS_ATTRIBUTES(ATTRIBUTE)                                                 \
    ATTRIBUTE(DeallocateOnJobCompletionAttribute) ATTRIBUTE(NativeDisableParallelForRestrictionAttribute) \
    ATTRIBUTE(NativeFixedLengthAttribute) ATTRIBUTE(NativeMatchesParallelForLengthAttribute)    \
    ATTRIBUTE(ReadOnlyAttribute) ATTRIBUTE(WriteOnlyAttribute)

#define VOREL_COLLECTIONS_UNSAFE_ATTRIBUTES(ATTRIBUTE)                                                                     \
    ATTRIBUTE(NativeContainerAttribute) ATTRIBUTE(NativeContainerIsAtomicWriteOnlyAttribute)                              \
    ATTRIBUTE(NativeContainerIsReadOnlyAttribute) ATTRIBUTE(NativeContainerNeedsThreadIndexAttribute)                     \
    ATTRIBUTE(NativeContainerSupportsDeallocateOnJobCompletionAttribute) ATTRIBUTE(NativeContainerSupportsDeferredConvertListToArray) \
    ATTRIBUTE(NativeContainerSupportsMinMaxWriteRestrictionAttribute) ATTRIBUTE(NativeDisableContainerSafetyRestrictionAttribute) \
    ATTRIBUTE(NativeDisableUnsafePtrRestrictionAttribute) ATTRIBUTE(NativeSetClassTypeToNullOnScheduleAttribute)          \
    ATTRIBUTE(NativeSetThreadIndexAttribute)

#define VOREL_DECLARE_MARKER_ATTRIBUTE(Name) \
    struct Name : System::Attribute         \
    {                                       \
        void ctor() {}                      \
    };

namespace Vorel::Collections
{
VOREL_COLLECTIONS_ATTRIBUTES(VOREL_DECLARE_MARKER_ATTRIBUTE)
}

namespace Vorel::Collections::LowLevel::Unsafe
{
VOREL_COLLECTIONS_UNSAFE_ATTRIBUTES(VOREL_DECLARE_MARKER_ATTRIBUTE)
}
