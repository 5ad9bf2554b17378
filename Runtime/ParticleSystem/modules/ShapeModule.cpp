/*
 * Starts the shape enabled with type 4; the constructor sets radius 1 and arc 360 itself because
 * ResetDefaults leaves both alone.
 */
#include "Runtime/ParticleSystem/modules/ShapeModule.h"

ShapeModule::ShapeModule(MemLabelId label)
    : vertexAreas(label), triangleAreas(label), triangles(label), vertexColors(label)
{
    InitCurve(radius.speed, label, 0.0f);
    InitCurve(arc.speed, label, 0.0f);
    radius.value = 1.0f;
    arc.value = 360.0f;
    ResetDefaults();
}

void ShapeModule::ResetDefaults()
{
    enabled = true;
    type = 4;
    alignToDirection = false;
}
