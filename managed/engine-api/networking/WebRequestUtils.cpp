#include "managed/engine-api/networking/WebRequestUtils.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Uri.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace VorelEngineInternal
{
OrvaneString* WebRequestUtils::RedirectTo(OrvaneString* baseUri, OrvaneString* redirectUri)
{
    const bool isPath = redirectUri != nullptr && redirectUri->length > 0 && redirectUri->Chars()[0] == u'/';
    System::Uri* redirect = OrvaneNew<System::Uri>();
    redirect->ctorKind(redirectUri, isPath ? System::UriKind::Relative : System::UriKind::RelativeOrAbsolute);
    if (redirect->get_IsAbsoluteUri())
        return redirect->get_AbsoluteUri();
    System::Uri* base = OrvaneNew<System::Uri>();
    base->ctor(baseUri);
    System::Uri* resolved = OrvaneNew<System::Uri>();
    resolved->ctorBaseUri(base, redirect);
    return resolved->get_AbsoluteUri();
}
}

ORVANE_CLASS(VorelEngineInternal::WebRequestUtils, "VorelEngineInternal", "WebRequestUtils", kVorelWebRequestModule, System::Object)
{
    ORVANE_METHOD("RedirectTo", &VorelEngineInternal::WebRequestUtils::RedirectTo, kOrvaneStatic, kOrvaneNotVirtual);
}
