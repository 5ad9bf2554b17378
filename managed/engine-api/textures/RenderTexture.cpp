/*
 * Creates and configures render textures for managed code. Every constructor here creates the
 * engine object first and then applies size, depth and format, either one property at a time or as
 * a whole descriptor. Descriptors are validated before anything is created, so a bad one raises
 * without leaving an engine object. Property access goes through internal calls, and the class
 * descriptions at the end expose it all, with width and height placed in the base texture's
 * virtual slots.
 */
#include "managed/engine-api/textures/RenderTexture.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/application/QualitySettings.h"

namespace
{
using VorelEngine::RenderTexture;
using VorelEngine::RenderTextureDescriptor;
using VorelEngine::RenderTextureFormat;
using VorelEngine::Experimental::Rendering::FormatUsage;
using VorelEngine::Experimental::Rendering::GraphicsFormat;
using VorelEngine::Experimental::Rendering::GraphicsFormatUtility;

// One pointer per engine function, null at start and passed to OrvaneInternalCall with the
// matching signature at each use.
void (*s_Create)(RenderTexture*) = nullptr;
int32_t (*s_GetWidth)(RenderTexture*) = nullptr;
void (*s_SetWidth)(RenderTexture*, int32_t) = nullptr;
int32_t (*s_GetHeight)(RenderTexture*) = nullptr;
void (*s_SetHeight)(RenderTexture*, int32_t) = nullptr;
void (*s_SetDepth)(RenderTexture*, int32_t) = nullptr;
void (*s_SetFormat)(RenderTexture*, RenderTextureFormat) = nullptr;
void (*s_SetSRGB)(RenderTexture*, bool) = nullptr;
void (*s_SetDescriptor)(RenderTexture*, RenderTextureDescriptor*) = nullptr;
void (*s_GetDescriptor)(RenderTexture*, RenderTextureDescriptor*) = nullptr;

// The usage that the GraphicsFormat constructor checks its format against; Cubemap checks against
// usage 0 instead.
constexpr FormatUsage kFormatUsageRender = FormatUsage(3);
}

namespace VorelEngine
{
// Null until cctor has run, so readers must initialise the class first.
OrvaneArrayOf<int32_t>* RenderTextureDescriptor::depthFormatBits = nullptr;

// Builds the table from depthBufferFormat to bits: 0 gives 0, 1 gives 16, 2 gives 24. Element 0 is
// not written because a new managed array starts out zeroed.
void RenderTextureDescriptor::cctor()
{
    depthFormatBits = OrvaneNewArrayOf<int32_t>(3);
    depthFormatBits->Elements()[1] = 16;
    depthFormatBits->Elements()[2] = 24;
}

int32_t RenderTextureDescriptor::get_depthBufferBits()
{
    // Native code reading a static does not trigger the static constructor, so without this the
    // table could still be null on the next line.
    OrvaneEnsureClassInitialized(OrvaneClassOf<RenderTextureDescriptor>());
    return (*depthFormatBits)[depthBufferFormat];
}

// Validation comes first because it raises on a bad descriptor; only then is the engine object
// created and the descriptor applied to it.
void RenderTexture::ctor(RenderTextureDescriptor desc)
{
    ValidateRenderTextureDesc(desc);
    Internal_Create(this);
    SetRenderTextureDescriptor(desc);
}

void RenderTexture::ctor(RenderTexture* textureToCopy)
{
    // Uses the engine objects' own equality rather than comparing pointers, and has to precede the
    // first get_descriptor call on the argument.
    if (Object::op_Equality(textureToCopy, nullptr))
        OrvaneRaise(OrvaneCreateArgumentNullException("textureToCopy"));
    ValidateRenderTextureDesc(textureToCopy->get_descriptor());
    Internal_Create(this);
    // The descriptor is read from the source a second time. Only this description is copied;
    // nothing here transfers the source's pixels.
    SetRenderTextureDescriptor(textureToCopy->get_descriptor());
}

void RenderTexture::ctor(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
{
    // A rejected format ends construction quietly: Internal_Create is never reached, so the
    // wrapper has no engine texture and none of the setters run.
    if (!ValidateFormat(format, kFormatUsageRender))
        return;
    Internal_Create(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    // One graphics format is split into the two settings the engine takes: the render-texture
    // format and, on the next line, whether reads and writes convert sRGB.
    set_format(GraphicsFormatUtility::GetRenderTextureFormat(format));
    SetSRGBReadWrite(GraphicsFormatUtility::IsSRGBFormat(format));
}

// Takes the render-texture format as given, with no ValidateFormat call, so creation always goes
// ahead.
void RenderTexture::ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    Internal_Create(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    // An explicit choice decides alone: sRGB gives true and any other non-default value gives
    // false.
    bool sRGB = readWrite == RenderTextureReadWrite_sRGB;
    // Default follows the project's colour space: in linear space the texture converts sRGB, in
    // any other it does not.
    if (readWrite == RenderTextureReadWrite_Default)
        sRGB = QualitySettings::get_activeColorSpace() == ColorSpace_Linear;
    SetSRGBReadWrite(sRGB);
}

// Has to run before any setter or descriptor call on the same object, since those act on the
// engine texture it creates.
void RenderTexture::Internal_Create(RenderTexture* rt)
{
    OrvaneInternalCall(s_Create, "VorelEngine.RenderTexture::Internal_Create(VorelEngine.RenderTexture)")(rt);
}

// Static with an explicit self, like the three accessors that follow, so that they can be
// registered in the virtual slots of Texture.
int32_t RenderTexture::GetWidth(RenderTexture* self) { return OrvaneInternalCall(s_GetWidth, "VorelEngine.RenderTexture::get_width()")(self); }
int32_t RenderTexture::GetHeight(RenderTexture* self) { return OrvaneInternalCall(s_GetHeight, "VorelEngine.RenderTexture::get_height()")(self); }

void RenderTexture::SetWidth(RenderTexture* self, int32_t value)
{
    OrvaneInternalCall(s_SetWidth, "VorelEngine.RenderTexture::set_width(System.Int32)")(self, value);
}

void RenderTexture::SetHeight(RenderTexture* self, int32_t value)
{
    OrvaneInternalCall(s_SetHeight, "VorelEngine.RenderTexture::set_height(System.Int32)")(self, value);
}

void RenderTexture::set_depth(int32_t value) { OrvaneInternalCall(s_SetDepth, "VorelEngine.RenderTexture::set_depth(System.Int32)")(this, value); }

void RenderTexture::set_format(RenderTextureFormat value)
{
    OrvaneInternalCall(s_SetFormat, "VorelEngine.RenderTexture::set_format(VorelEngine.RenderTextureFormat)")(this, value);
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    OrvaneInternalCall(s_SetSRGB, "VorelEngine.RenderTexture::SetSRGBReadWrite(System.Boolean)")(this, sRGB);
}

// The engine fills a local through its address; starting from zeros leaves no field undefined if
// some are not written.
RenderTextureDescriptor RenderTexture::GetDescriptor()
{
    RenderTextureDescriptor result {};
    INTERNAL_CALL_GetDescriptor(this, &result);
    return result;
}

// The parameter is a copy, so the address passed on is that of a local and the caller's descriptor
// cannot be changed by the engine.
void RenderTexture::SetRenderTextureDescriptor(RenderTextureDescriptor desc) { INTERNAL_CALL_SetRenderTextureDescriptor(this, &desc); }

void RenderTexture::INTERNAL_CALL_SetRenderTextureDescriptor(RenderTexture* self, RenderTextureDescriptor* desc)
{
    // The & after the descriptor type marks a by-reference parameter, which corresponds to the
    // pointer on the C++ side.
    OrvaneInternalCall(s_SetDescriptor,
        "VorelEngine.RenderTexture::INTERNAL_CALL_SetRenderTextureDescriptor(VorelEngine.RenderTexture,VorelEngine.RenderTextureDescriptor&)")(self, desc);
}

void RenderTexture::INTERNAL_CALL_GetDescriptor(RenderTexture* self, RenderTextureDescriptor* value)
{
    OrvaneInternalCall(s_GetDescriptor,
        "VorelEngine.RenderTexture::INTERNAL_CALL_GetDescriptor(VorelEngine.RenderTexture,VorelEngine.RenderTextureDescriptor&)")(self, value);
}

// Checks in a fixed order and raises at the first failure, so a descriptor with width 0 and height
// 0 reports only the width. A zeroed descriptor is therefore never valid: width, height, depth and
// sample count must all be set.
void RenderTexture::ValidateRenderTextureDesc(RenderTextureDescriptor desc)
{
    if (desc.width <= 0)
        System::RaiseArgumentWithParameter("RenderTextureDesc width must be greater than zero.", "desc.width");
    if (desc.height <= 0)
        System::RaiseArgumentWithParameter("RenderTextureDesc height must be greater than zero.", "desc.height");
    if (desc.volumeDepth <= 0)
        System::RaiseArgumentWithParameter("RenderTextureDesc volumeDepth must be greater than zero.", "desc.volumeDepth");
    // Only these powers of two pass; 0 is refused too, so no multisampling has to be written as 1.
    const int32_t samples = desc.msaaSamples;
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
        System::RaiseArgumentWithParameter("RenderTextureDesc msaaSamples must be 1, 2, 4, or 8.", "desc.msaaSamples");
    // The stored field is an index, not a bit count: a depthBufferFormat of 2 becomes 24 here and
    // passes.
    const int32_t bits = desc.get_depthBufferBits();
    if (bits != 0 && bits != 16 && bits != 24)
        System::RaiseArgumentWithParameter("RenderTextureDesc depthBufferBits must be 0, 16, or 24.", "desc.depthBufferBits");
}
}

namespace
{
// Gives get_descriptor the form of a free function with an explicit self, which is what the class
// description below registers under that name.
RenderTextureDescriptor RenderTexture_get_descriptor(RenderTexture* self) { return self->get_descriptor(); }
}

// Registers the enum type alone, without named values; a constructor overload of RenderTexture
// takes it as a parameter.
ORVANE_CLASS(VorelEngine::RenderTextureReadWrite, "VorelEngine", "RenderTextureReadWrite", kCoreModule, System::Enum) {}

ORVANE_CLASS(RenderTextureDescriptor, "VorelEngine", "RenderTextureDescriptor", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(width, kOrvaneFieldPublic);
    ORVANE_FIELD(height, kOrvaneFieldPublic);
    ORVANE_FIELD(msaaSamples, kOrvaneFieldPublic);
    ORVANE_FIELD(volumeDepth, kOrvaneFieldPublic);
    // From here on the fields are private to managed code, which reaches the depth setting through
    // get_depthBufferBits.
    ORVANE_FIELD(colorFormat, kOrvaneFieldPrivate);
    ORVANE_FIELD(depthBufferFormat, kOrvaneFieldPrivate);
    ORVANE_FIELD(dimension, kOrvaneFieldPrivate);
    ORVANE_FIELD(shadowSamplingMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(stereoUsage, kOrvaneFieldPrivate);
    ORVANE_FIELD(flags, kOrvaneFieldPrivate);
    ORVANE_FIELD(memoryless, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(depthFormatBits, kOrvaneFieldPrivate);
    // Links the depth table's setup to class initialisation, which get_depthBufferBits relies on.
    ORVANE_STATIC_CONSTRUCTOR(&RenderTextureDescriptor::cctor);
    ORVANE_METHOD("get_depthBufferBits", &RenderTextureDescriptor::get_depthBufferBits, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(RenderTexture, "VorelEngine", "RenderTexture", kCoreModule, VorelEngine::Texture)
{
    using VorelEngine::RenderTextureReadWrite;
    using VorelEngine::Texture;
    // All seven constructors share one name, so each cast picks an overload by its parameter list;
    // a changed signature must be changed here too.
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)()>(&RenderTexture::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)(RenderTextureDescriptor)>(&RenderTexture::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)(RenderTexture*)>(&RenderTexture::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)(int32_t, int32_t, int32_t, GraphicsFormat)>(&RenderTexture::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite)>(&RenderTexture::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)(int32_t, int32_t, int32_t, RenderTextureFormat)>(&RenderTexture::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (RenderTexture::*)(int32_t, int32_t, int32_t)>(&RenderTexture::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &RenderTexture::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
    // The slot constants make these four override the base class, so a width or height call
    // through a Texture reaches the RenderTexture versions.
    ORVANE_METHOD("get_width", &RenderTexture::GetWidth, kOrvaneInstance, Texture::kSlotGetWidth);
    ORVANE_METHOD("set_width", &RenderTexture::SetWidth, kOrvaneInstance, Texture::kSlotSetWidth);
    ORVANE_METHOD("get_height", &RenderTexture::GetHeight, kOrvaneInstance, Texture::kSlotGetHeight);
    ORVANE_METHOD("set_height", &RenderTexture::SetHeight, kOrvaneInstance, Texture::kSlotSetHeight);
    // Depth, format and sRGB have no slot in a virtual table and are called on a RenderTexture
    // directly.
    ORVANE_METHOD("set_depth", &RenderTexture::set_depth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_format", &RenderTexture::set_format, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSRGBReadWrite", &RenderTexture::SetSRGBReadWrite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_descriptor", &RenderTexture_get_descriptor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDescriptor", &RenderTexture::GetDescriptor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetRenderTextureDescriptor", &RenderTexture::SetRenderTextureDescriptor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("INTERNAL_CALL_SetRenderTextureDescriptor", &RenderTexture::INTERNAL_CALL_SetRenderTextureDescriptor, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("INTERNAL_CALL_GetDescriptor", &RenderTexture::INTERNAL_CALL_GetDescriptor, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ValidateRenderTextureDesc", &RenderTexture::ValidateRenderTextureDesc, kOrvaneStatic, kOrvaneNotVirtual);
}
