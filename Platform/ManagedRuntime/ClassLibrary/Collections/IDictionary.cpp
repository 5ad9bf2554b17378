/*
 * Registers IDictionary as an interface with no base and no methods.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IDictionary.h"

ORVANE_CLASS(System::Collections::IDictionary, "System.Collections", "IDictionary", "mscorlib.dll", OrvaneNoBase)
{
    builder.Interface();
}
