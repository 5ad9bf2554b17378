#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord RuntimeAnimatorController::s_TypeRecord {};

void RegisterRuntimeAnimatorControllerType()
{
    RegisterObjectClass<RuntimeAnimatorController>({ "RuntimeAnimatorController", "", "Animation", 93, kAbstractClass });
}
