#include "Platform/ManagedRuntime/ClassLibrary/Collections/Hashtable.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IDictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

ORVANE_CLASS(System::Collections::Hashtable, "System.Collections", "Hashtable", "mscorlib.dll", System::Object)
{
    ORVANE_INTERFACE(System::Collections::IDictionary);
}
