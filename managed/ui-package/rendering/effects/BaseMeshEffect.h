#pragma once
// The base of the components that rewrite the geometry of the graphic on their object after the
// graphic has built it and before it is uploaded. Enabling or disabling an effect rebuilds the
// graphic's geometry with or without it. Main thread only.
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine
{
struct Mesh;
}

namespace VorelEngine::UI
{
struct UiGraphic;
struct VertexHelper;

struct BaseMeshEffect : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotModifyMesh = UiBehaviourBase::kVirtualSlotCount,
        kVirtualSlotCount
    };

    UiGraphic* m_EffectGraphic;     // the graphic of the same object, looked up while null

    void ctor() { UiBehaviourBase::ctor(); }

    UiGraphic* EffectGraphic();

    // Deprecated mesh form: the mesh is read into a vertex helper, rewritten and written back; the
    // helper's lists go back to their pools whatever happens.
    void ModifyMeshMesh(Mesh* mesh);
    void ModifyMesh(VertexHelper* vertices) { OrvaneCallVirtual<void>(this, kSlotModifyMesh, vertices); }
    // Each effect overrides this.
    void BaseModifyMesh(VertexHelper*) {}

    // Engine messages.
    void OnEnable() { RebuildGraphic(); }
    void OnDisable() { RebuildGraphic(); }
    void OnDidApplyAnimationProperties() { RebuildGraphic(); }

private:
    void RebuildGraphic();
};
}

// Registers both ModifyMesh forms under their name in an effect class, so that interface calls of
// either form find the right one.
#define VOREL_MESH_EFFECT_METHODS(modify)                                                                          \
    ORVANE_METHOD("ModifyMesh", &VorelEngine::UI::BaseMeshEffect::ModifyMeshMesh, kOrvaneInstance, kOrvaneNotVirtual);            \
    ORVANE_METHOD("ModifyMesh", modify, kOrvaneInstance, VorelEngine::UI::BaseMeshEffect::kSlotModifyMesh)
