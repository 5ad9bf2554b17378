/*
 * Registers IList as an interface with no base and no methods.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IList.h"

ORVANE_CLASS(System::Collections::IList, "System.Collections", "IList", "mscorlib.dll", OrvaneNoBase)
{
    builder.Interface();
}
