#include "Platform/ManagedRuntime/ClassLibrary/ClassLibrary.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashSet.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/KeyValuePair.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Queue.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"
#include "Platform/ManagedRuntime/ClassLibrary/DateTime.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Guid.h"
#include "Platform/ManagedRuntime/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ManagedRuntime/ClassLibrary/Math.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FieldInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Regex.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/StringBuilder.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Interlocked.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/ManualResetEvent.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/SynchronizationContext.h"
#include "Platform/ManagedRuntime/ClassLibrary/Uri.h"

// One class of each registration file; naming it keeps the linker from dropping the file.
void OrvaneKeepClassLibrary()
{
    static const OrvaneClassNode* const nodes[] = {
        &OrvaneClassHolder<System::FlagsAttribute>::node,
        &OrvaneClassHolder<System::FormatException>::node,
        &OrvaneClassHolder<int32_t>::node,
        &OrvaneClassHolder<OrvaneString>::node,
        &OrvaneClassHolder<System::Text::StringBuilder>::node,
        &OrvaneClassHolder<System::Collections::Generic::Dictionary<OrvaneString*, OrvaneObject*>>::node,
        &OrvaneClassHolder<System::Collections::Generic::HashSet<OrvaneObject*>>::node,
        &OrvaneClassHolder<System::Collections::Generic::KeyValuePair<OrvaneString*, OrvaneObject*>>::node,
        &OrvaneClassHolder<System::Collections::Generic::Queue<OrvaneObject*>>::node,
        &OrvaneClassHolder<System::Collections::Generic::Stack<OrvaneObject*>>::node,
        &OrvaneClassHolder<System::Guid>::node,
        &OrvaneClassHolder<System::DateTime>::node,
        &OrvaneClassHolder<System::TimeSpan>::node,
        &OrvaneClassHolder<System::Math>::node,
        &OrvaneClassHolder<System::Uri>::node,
        &OrvaneClassHolder<System::Text::RegularExpressions::Regex>::node,
        &OrvaneClassHolder<System::Text::RegularExpressions::Match>::node,
        &OrvaneClassHolder<System::Reflection::MemberInfo>::node,
        &OrvaneClassHolder<System::Reflection::FieldInfo>::node,
        &OrvaneClassHolder<System::Reflection::MethodInfo>::node,
        &OrvaneClassHolder<System::IO::Stream>::node,
        &OrvaneClassHolder<System::IO::MemoryStream>::node,
        &OrvaneClassHolder<System::Text::Encoding>::node,
        &OrvaneClassHolder<System::Threading::Interlocked>::node,
        &OrvaneClassHolder<System::Threading::ManualResetEvent>::node,
        &OrvaneClassHolder<System::Threading::Monitor>::node,
        &OrvaneClassHolder<System::Threading::SynchronizationContext>::node,
    };
    (void)nodes;
}
