/*
 * Connects the managed font type to the engine. Property reads and character queries go out
 * through cached native function pointers, while texture-rebuild notices come in through one
 * static entry point that fans them out to delegates. Subscribers share a single static delegate
 * chain, changed by the add and remove accessors. The registrations at the end describe the types
 * and their methods to the managed runtime.
 */
#include "managed/engine-api/text/Font.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/text/UIVertex.h"

namespace
{
using VorelEngine::Font;

// These start null and are passed to OrvaneInternalCall with the signature of the method they
// serve. Each takes the font as an explicit first argument, so instance methods pass `this`.
OrvaneObject* (*s_GetMaterial)(Font*) = nullptr;
bool (*s_GetDynamic)(Font*) = nullptr;
int32_t (*s_GetFontSize)(Font*) = nullptr;
bool (*s_HasCharacter)(Font*, char16_t) = nullptr;
}

namespace VorelEngine
{
System::Action1<Font*>* Font::textureRebuilt = nullptr;

void Font::RebuildCallback::Invoke() { OrvaneDelegateInvoke<void>(this); }

void Font::add_textureRebuilt(System::Action1<Font*>* value)
{
    OrvaneEventExchange(textureRebuilt, value, &OrvaneDelegateCombine);
}

void Font::remove_textureRebuilt(System::Action1<Font*>* value)
{
    OrvaneEventExchange(textureRebuilt, value, &OrvaneDelegateRemove);
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    // Taking a local copy means the null test and the call use the same delegate, even if another
    // thread unsubscribes the last listener in between.
    if (System::Action1<Font*>* listeners = textureRebuilt)
        listeners->Invoke(font);
    // Checked only after the static listeners have run, so they are notified with a null font too;
    // the field read below needs a real one.
    if (font == nullptr)
        OrvaneRaiseNullReference();
    if (font->m_RebuildCallback != nullptr)
        font->m_RebuildCallback->Invoke();
}

Material* Font::get_material()
{
    // The native pointer is typed as a plain OrvaneObject*, hence the cast to Material.
    return CastResult<Material>(OrvaneInternalCall(s_GetMaterial, "VorelEngine.Font::get_material()")(this));
}

bool Font::get_dynamic()
{
    return OrvaneInternalCall(s_GetDynamic, "VorelEngine.Font::get_dynamic()")(this);
}

int32_t Font::get_fontSize()
{
    return OrvaneInternalCall(s_GetFontSize, "VorelEngine.Font::get_fontSize()")(this);
}

bool Font::HasCharacter(char16_t character)
{
    return OrvaneInternalCall(s_HasCharacter, "VorelEngine.Font::HasCharacter(System.Char)")(this, character);
}
}

ORVANE_CLASS(System::Action1<VorelEngine::Font*>, "System", "Action`1", "mscorlib.dll", System::MulticastDelegate)
{
    // Ties this type to the generic definition, with parameter 0 replaced by Font*.
    ORVANE_INFLATED_FROM(System::Action1<OrvaneGenericParameter<0>>, VorelEngine::Font*);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Action1<VorelEngine::Font*>::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

// Unqualified Font resolves here through the using-declaration in the unnamed namespace above.
ORVANE_CLASS(Font::RebuildCallback, "", "RebuildCallback", kTextRenderingModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(Font);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Font::RebuildCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::Font, "VorelEngine", "Font", kTextRenderingModule, VorelEngine::Object)
{
    using VorelEngine::Font;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_RebuildCallback, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(textureRebuilt, kOrvaneFieldPrivate);
    // The three event methods are registered static because they take no `this`; the font arrives
    // as an ordinary argument.
    ORVANE_METHOD("add_textureRebuilt", &Font::add_textureRebuilt, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_textureRebuilt", &Font::remove_textureRebuilt, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_material", &Font::get_material, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_dynamic", &Font::get_dynamic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_fontSize", &Font::get_fontSize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasCharacter", &Font::HasCharacter, kOrvaneInstance, kOrvaneNotVirtual);
}
