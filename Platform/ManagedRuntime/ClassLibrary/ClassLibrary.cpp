#include "Platform/ManagedRuntime/ClassLibrary/ClassLibrary.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashSet.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/KeyValuePair.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Queue.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/StringBuilder.h"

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
    };
    (void)nodes;
}
