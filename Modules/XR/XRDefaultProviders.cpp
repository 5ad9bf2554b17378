/*
 * Holds the shared set of default providers and hands it out by reference.
 */
#include "Modules/XR/XRDefaultProviders.h"

#include "Modules/XR/StaticServiceHolder.h"

namespace
{
StaticServiceHolder<XRDefaultProviders> s_Providers(kMemVR, 0);
}

XRDefaultProviders& GetXRDefaultProviders()
{
    return s_Providers.Get();
}
