/*
 * Implements the listener script of the tween tests: each message it gets is added as a line of
 * text to one shared list, which the tests read back in order.
 */
#include "managed/game/tween/TweenTestFixture.h"

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace TweenTestScripts
{
std::vector<std::string>& Received()
{
    // Shared by all listeners and kept for the whole test run, so the fixture clears it before
    // each test.
    static std::vector<std::string> received;
    return received;
}

void Listener::Began() { Received().push_back("Began"); }
void Listener::Ended() { Received().push_back("Ended"); }
void Listener::Stepped(OrvaneObject* value)
{
    std::string text = "Stepped";
    // The value's own ToString is called, so any boxed type can be recorded; a null value leaves
    // the bare word.
    if (value != nullptr)
        text += " " + OrvaneStringToUTF8(OrvaneCallVirtual<OrvaneString*>(value, OrvaneObject::kSlotToString));
    Received().push_back(text);
}
}

ORVANE_CLASS(TweenTestScripts::Listener, "TweenTestScripts", "Listener", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    // Messages are sent by text, so these registered names are what a tween's callback must give.
    ORVANE_METHOD("Began", &TweenTestScripts::Listener::Began, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Ended", &TweenTestScripts::Listener::Ended, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Stepped", &TweenTestScripts::Listener::Stepped, kOrvaneInstance, kOrvaneNotVirtual);
}
