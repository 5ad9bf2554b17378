#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"

class AnimationClip;
class AnimatorController;

// The one animator controller every figure of the game shares, with the clips it plays. It moves
// the animated object's child "Body", which rests at its parent's origin without rotation:
//   Idle          holds Body at rest (the default state); a skinned figure's bones breathe
//   Walk          a bob of two steps a second, while the float Speed is above 0.5 (Idle below it);
//                 a skinned figure's legs and arms swing (CharacterRig.h)
//   ActionA ... ActionO
//                 one state per trigger of the same name, entered from any state: a hop, a turn
//                 or both, played once, then back to Idle
//   GestureA ... GestureD
//                 floats the story sets; no state reads them
extern const char* const kActorControllerName;

// The controller's text for CompileAnimatorController.
std::string GetActorControllerText();

struct ActorControllerObjects
{
    std::vector<AnimationClip*> clips;   // in the order the controller names them
    AnimatorController* controller = nullptr;
};

// The clips, then the controller, each made with the instance id that bind hands out in turn, so
// that a file's writer keeps them under its local ids. Empty, with error set, when one cannot be
// made; the caller destroys what comes back, controller first.
ActorControllerObjects CreateActorController(const std::function<InstanceID()>& bind, std::string& error);
