#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"

// A fresh input manager in the manager table for the extent of a scope; the previous one, if
// any, is put back afterwards.
class ScopedInputManager
{
public:
    ScopedInputManager()
        : m_Previous(GetManagerFromContext(kInputManagerSlot))
        , m_Input(static_cast<InputManager*>(Object::Produce(&InputManager::s_TypeRecord, &InputManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)))
    {
        SetManagerInContext(kInputManagerSlot, m_Input);
    }
    ~ScopedInputManager()
    {
        SetManagerInContext(kInputManagerSlot, m_Previous);
        Object::DestroySingleObject(m_Input);
    }

    ScopedInputManager(const ScopedInputManager&) = delete;
    ScopedInputManager& operator=(const ScopedInputManager&) = delete;

    InputManager& Get() { return *m_Input; }

private:
    Object* m_Previous;
    InputManager* m_Input;
};
