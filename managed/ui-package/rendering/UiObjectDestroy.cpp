#include "managed/ui-package/rendering/UiObjectDestroy.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
void UiObjectDestroy::DetachAndDestroy(Object* object)
{
    if (Object::op_Equality(object, nullptr))
        return;
    if (!Application::get_isPlaying())
    {
        Object::DestroyImmediate(object);
        return;
    }
    if (GameObject* gameObject = OrvaneAs<GameObject>(object))
        gameObject->get_transform()->SetParent(nullptr);
    Object::Destroy(object);
}

void UiObjectDestroy::DestroyEditorAware(Object* object)
{
    if (Object::op_Equality(object, nullptr))
        return;
    if (Application::get_isEditor())
        Object::DestroyImmediate(object);
    else
        Object::Destroy(object);
}
}

ORVANE_CLASS(VorelEngine::UI::UiObjectDestroy, "VorelEngine.UI", "UiObjectDestroy", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
}
