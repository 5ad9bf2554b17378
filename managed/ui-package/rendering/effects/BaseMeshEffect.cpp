/*
 * Gives geometry effects their shared behaviour: finding the graphic on the same object, asking it
 * to rebuild, and running an effect on a whole mesh. The enable, disable and animation messages
 * end in RebuildGraphic, which marks the geometry stale. The registration block at the end ties
 * the methods to the slots that virtual calls go through.
 */
#include "managed/ui-package/rendering/effects/BaseMeshEffect.h"

#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/rendering/effects/IMeshModifier.h"

namespace VorelEngine::UI
{
UiGraphic* BaseMeshEffect::EffectGraphic()
{
    // A failed lookup leaves the field null, so the next call searches again.
    if (Object::op_Equality(m_EffectGraphic, nullptr))
        m_EffectGraphic = GetComponent<UiGraphic>();
    return m_EffectGraphic;
}

void BaseMeshEffect::RebuildGraphic()
{
    if (UiGraphic* graphic = EffectGraphic(); Object::op_Inequality(graphic, nullptr))
        graphic->MarkGeometryStale();
}

void BaseMeshEffect::ModifyMeshMesh(Mesh* mesh)
{
    VertexHelper* vertices = OrvaneNew<VertexHelper>();
    vertices->ctor(mesh);
    try
    {
        // A virtual call: the derived effect's own rewrite runs here, and the mesh is written only
        // if it returns normally.
        ModifyMesh(vertices);
        vertices->CopyToMesh(mesh);
    }
    catch (...)
    {
        vertices->ReleaseStreams();
        throw;
    }
    vertices->ReleaseStreams();
}
}

using VorelEngine::UI::BaseMeshEffect;
using VorelEngine::UI::UiBehaviourBase;

ORVANE_CLASS(BaseMeshEffect, "VorelEngine.UI", "BaseMeshEffect", kUiModule, UiBehaviourBase)
{
    builder.Abstract();
    ORVANE_INTERFACE(VorelEngine::UI::IMeshModifier);
    ORVANE_FIELD(m_EffectGraphic, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &BaseMeshEffect::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EffectGraphic", &BaseMeshEffect::EffectGraphic, kOrvaneInstance, kOrvaneNotVirtual);
    // Of the two ModifyMesh forms, only the vertex helper one takes a virtual slot.
    VOREL_MESH_EFFECT_METHODS(&BaseMeshEffect::BaseModifyMesh);
    ORVANE_METHOD("OnEnable", &BaseMeshEffect::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &BaseMeshEffect::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnDidApplyAnimationProperties", &BaseMeshEffect::OnDidApplyAnimationProperties, kOrvaneInstance,
        UiBehaviourBase::kSlotOnDidApplyAnimationProperties);
}
