#include "managed/ui-package/layout/UiLayoutRebuilder.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
// No component of the package drives layout yet, so no rectangle has a live driver and none has a
// layout root to queue: a mark changes nothing.
void UiLayoutRebuilder::MarkForRebuild(RectTransform*) {}
}

using VorelEngine::UI::UiLayoutRebuilder;

ORVANE_CLASS(UiLayoutRebuilder, "VorelEngine.UI", "UiLayoutRebuilder", kUiModule, System::Object)
{
    ORVANE_METHOD("MarkForRebuild", &UiLayoutRebuilder::MarkForRebuild, kOrvaneStatic, kOrvaneNotVirtual);
}
