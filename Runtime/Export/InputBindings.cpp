#include "Runtime/Export/InputBindings.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
enum { kMouseButtonCount = 7 };

int32_t MouseButtonKeyOrThrow(int32_t button)
{
    if (button < 0 || button >= kMouseButtonCount)
        RaiseArgumentException("Invalid mouse button index.");
    return kMouseButtonKeyCode + button;
}

bool Input_GetMouseButton(int32_t button)
{
    const int32_t key = MouseButtonKeyOrThrow(button);
    const InputManager* input = GetInputManager();
    return input != nullptr && (input->GetKey(key) || input->GetKeyDown(key));
}

bool Input_GetMouseButtonDown(int32_t button)
{
    const int32_t key = MouseButtonKeyOrThrow(button);
    const InputManager* input = GetInputManager();
    return input != nullptr && input->GetKeyDown(key);
}

void Input_INTERNAL_get_mousePosition(Vector3f* position)
{
    const InputManager* input = GetInputManager();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    *position = Vector3f(mouse.x, mouse.y, 0.0f);
}
}

void RegisterInputBindings()
{
    RegisterInternalCall("VorelEngine.Input::GetMouseButton", reinterpret_cast<const void*>(&Input_GetMouseButton));
    RegisterInternalCall("VorelEngine.Input::GetMouseButtonDown", reinterpret_cast<const void*>(&Input_GetMouseButtonDown));
    RegisterInternalCall("VorelEngine.Input::INTERNAL_get_mousePosition", reinterpret_cast<const void*>(&Input_INTERNAL_get_mousePosition));
}
