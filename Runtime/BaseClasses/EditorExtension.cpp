/*
 * Defines the type record of EditorExtension and registers the class as abstract.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord EditorExtension::s_TypeRecord {};

void RegisterEditorExtensionType()
{
    RegisterObjectClass<EditorExtension>({ "EditorExtension", "", "Core", 18, kAbstractClass });
}
