/*
 * Moves text between managed strings and the system pasteboard, converting it in both directions.
 */
#include "Runtime/Export/GUIUtilityBindings.h"

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    const core::string text = PasteboardGetText();
    // The length is passed along, so the managed string covers the whole text without a search for
    // a terminator.
    return CreateScriptingStringWithLength(text.c_str(), static_cast<uint32_t>(text.size()));
}

// A null text empties the pasteboard.
void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr text)
{
    // A named local keeps the converted text alive until the pasteboard call has returned.
    ScriptingStringMarshaller engineText(text);
    PasteboardSetText(engineText.EngineString());
}
}

void RegisterGUIUtilityBindings()
{
    RegisterInternalCall("VorelEngine.GUIUtility::get_systemCopyBuffer", reinterpret_cast<const void*>(&GUIUtility_get_systemCopyBuffer));
    RegisterInternalCall("VorelEngine.GUIUtility::set_systemCopyBuffer", reinterpret_cast<const void*>(&GUIUtility_set_systemCopyBuffer));
}
