#include "Platform/ManagedRuntime/ClassLibrary/Collections/ArrayList.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IList.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

ORVANE_CLASS(System::Collections::ArrayList, "System.Collections", "ArrayList", "mscorlib.dll", System::Object)
{
    ORVANE_INTERFACE(System::Collections::IList);
}
