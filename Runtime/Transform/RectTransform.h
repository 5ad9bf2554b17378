#pragma once

#include "Runtime/Transform/Transform.h"

namespace UI
{
// A transform laid out as a rectangle relative to its parent.
class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform)
public:
    explicit RectTransform(MemLabelId label) : Transform(label) {}
};
}

void RegisterRectTransformType();
