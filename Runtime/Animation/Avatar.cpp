#include "Runtime/Animation/Avatar.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Avatar::s_TypeRecord {};

void RegisterAvatarType()
{
    RegisterObjectClass<Avatar>({ "Avatar", "", "Animation", 90, kConcreteClass });
}
