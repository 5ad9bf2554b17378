/*
 * Runs the privacy page button as a small cycle: a click locks it and asks PrivacyClient for a
 * page address, and one of two callbacks unlocks it again. On success the address is opened and
 * m_PageOpened remembers it, so that the next return of focus fetches the flags once.
 */
#include "managed/engine-api/analytics/privacy/PrivacyPageButton.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/privacy/PrivacyClient.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
const char kOpeningFormat[] = "Opening the privacy page: {0}";
const char kFailureFormat[] = "The privacy page could not be opened: {0}";
}

namespace VorelEngine::Analytics
{
void PrivacyPageButton::ctor()
{
    Button::ctor();
    m_PageOpened = false;
    // The handler is found by its registered name and argument count, so renaming it means
    // changing this text and the registration below together. The same holds for the two callbacks
    // in OpenPrivacyPage.
    const OrvaneMethod* open = OrvaneFindMethod(OrvaneClassOf<PrivacyPageButton>(), "OpenPrivacyPage", 0);
    GetClickEvent()->AddListener(OrvaneNewDelegate<Events::EventListener<>>(this, open));
}

void PrivacyPageButton::OpenPrivacyPage()
{
    // Locked before the request starts, so a second click cannot begin another fetch while one is
    // pending.
    SetInteractionAllowed(false);
    using Callback = PrivacyClient::TextCallback;
    OrvaneClass* klass = OrvaneClassOf<PrivacyPageButton>();
    PrivacyClient::FetchPageAddress(OrvaneNewDelegate<Callback>(this, OrvaneFindMethod(klass, "OpenPage", 1)),
        OrvaneNewDelegate<Callback>(this, OrvaneFindMethod(klass, "OnFailure", 1)));
}

void PrivacyPageButton::OpenPage(OrvaneString* url)
{
    Debug::Log(System::String_Format1(OrvaneNewString(kOpeningFormat), url));
    SetInteractionAllowed(true);
    // Set before the browser is opened, so the flag is already there when focus comes back.
    m_PageOpened = true;
    Application::OpenURL(url);
}

void PrivacyPageButton::OnFailure(OrvaneString* reason)
{
    SetInteractionAllowed(true);
    Debug::LogWarning(System::String_Format1(OrvaneNewString(kFailureFormat), reason));
}

void PrivacyPageButton::OnApplicationFocus(bool hasFocus)
{
    // Losing focus, and returning without having opened the page, are both ignored.
    if (!hasFocus || !m_PageOpened)
        return;
    // Cleared first, so later focus changes do not fetch again until another page is opened.
    m_PageOpened = false;
    PrivacyClient::FetchFlags(nullptr);
}
}

using VorelEngine::Analytics::PrivacyPageButton;

ORVANE_CLASS(PrivacyPageButton, "VorelEngine.Analytics", "PrivacyPageButton", kDataPrivacyModule, VorelEngine::UI::Button)
{
    ORVANE_FIELD(m_PageOpened, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &PrivacyPageButton::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OpenPrivacyPage", &PrivacyPageButton::OpenPrivacyPage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OpenPage", &PrivacyPageButton::OpenPage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnFailure", &PrivacyPageButton::OnFailure, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnApplicationFocus", &PrivacyPageButton::OnApplicationFocus, kOrvaneInstance, kOrvaneNotVirtual);
}
