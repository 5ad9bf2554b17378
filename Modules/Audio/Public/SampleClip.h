#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Base of the sound assets made of samples.
class SampleClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    explicit SampleClip(MemLabelId label) : NamedObject(label) {}
};

void RegisterSampleClipType();
