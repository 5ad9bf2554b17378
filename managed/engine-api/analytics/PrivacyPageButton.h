#pragma once
// Opens the player's personal privacy page in the system browser and, when the application is
// back in front afterwards, fetches the flags again. Until the UI package's button exists it is a
// plain script whose OpenPrivacyPage the UI wires up, with an interactable flag of its own.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::Analytics
{
struct PrivacyPageButton : MonoBehaviour
{
    bool m_Interactable;    // stands for the button's own; false while an address is being fetched
    bool m_PageOpened;      // set once the page was opened, until the application is back in front

    void ctor();
    void OpenPrivacyPage();
    void OpenPage(OrvaneString* url);
    void OnFailure(OrvaneString* reason);
    void OnApplicationFocus(bool hasFocus);
};
}
