#pragma once
// The mark of every UI event receiver interface; a component receives an event only by
// implementing the interface of that event, found afresh at every delivery.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct IUiEventReceiver : OrvaneObject
{
};
}
