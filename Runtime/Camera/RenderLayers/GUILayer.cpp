#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

TypeRecord GUILayer::s_TypeRecord {};

GUIElement* GUILayer::HitTest(const Vector2f&) const
{
    return nullptr;
}

void RegisterGUILayerType()
{
    RegisterObjectClass<GUILayer>({ "GUILayer", "", "Core", 92, kConcreteClass });
}

namespace
{
// A null or destroyed layer raises before the position is read.
ScriptingObjectPtr GUILayer_HitTest(ScriptingObjectPtr self, const Vector2f* screenPosition)
{
    GUIElement* element = GetNativeSelfOrThrow<GUILayer>(self)->HitTest(*screenPosition);
    return element != nullptr ? GetOrCreateScriptingWrapper(element) : nullptr;
}
}

void RegisterGUILayerBindings()
{
    RegisterInternalCall("VorelEngine.GUILayer::HitTest_Injected", reinterpret_cast<const void*>(&GUILayer_HitTest));
}
