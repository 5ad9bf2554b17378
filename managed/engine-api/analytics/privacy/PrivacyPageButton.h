#pragma once
// A button that opens the player's personal privacy page in the system browser and, when the
// application is back in front afterwards, fetches the flags again. It stays locked while the
// page address is being fetched.
#include "managed/ui-package/widgets/Button.h"

namespace VorelEngine::Analytics
{
struct PrivacyPageButton : UI::Button
{
    bool m_PageOpened;      // set once the page was opened, until the application is back in front

    void ctor();
    void OpenPrivacyPage();
    void OpenPage(OrvaneString* url);
    void OnFailure(OrvaneString* reason);
    void OnApplicationFocus(bool hasFocus);
};
}
