#include "Modules/TextRendering/Public/Font.h"

namespace TextRendering
{
// The immediate-mode GUI keeps no cached text meshes yet, and no text-mesh component exists, so
// a refresh has nothing to rebuild.
void RefreshAllTextMeshes()
{
}
}
