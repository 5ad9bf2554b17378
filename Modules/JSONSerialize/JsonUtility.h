#pragma once

// The engine side of the managed JSON utility: managed objects to JSON text and back.
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/SerializedData/TransferFlags.h"

namespace JsonUtility
{
// Fills target from text, or without a target creates a constructed instance of klass and fills
// it. On bad text (not parsable, nested deeper than the reader allows, root not an object) the
// target is untouched, nothing is created, *exception receives an ArgumentException and the
// result is null. The caller's text is never changed.
ScriptingObjectPtr FromJsonInternal(const core::string& text, ScriptingObjectPtr target, ScriptingClassPtr klass, ScriptingExceptionPtr* exception);
ScriptingObjectPtr CreateObjectFromJson(char* text, ScriptingClassPtr klass, core::string& errorText);
ScriptingObjectPtr OverwriteObjectFromJson(char* text, ScriptingObjectPtr target, core::string& errorText);

// The serialized fields of object as JSON text under "TempAlloc", indented when pretty; a null
// object leaves text as it was.
core::string ToJsonInternal(ScriptingObjectPtr object, bool pretty);
void ToJsonWithFlags(ScriptingObjectPtr object, core::string& text, bool pretty, TransferFlags flags);
}
