/*
 * Fills and copies the text, image and tooltip that controls display, and keeps shared instances
 * so that a plain string needs no new content object per call. The static constructor creates the
 * shared objects; Temp and ClearStaticCache make sure it has run before they touch them. Strings
 * and images are held by reference throughout, so copies and temporaries share them with their
 * source.
 */
#include "managed/engine-api/imgui/GUIContent.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/imgui/IMGUIModule.h"
#include "managed/engine-api/textures/Texture.h"

namespace VorelEngine
{
GUIContent* GUIContent::s_Text = nullptr;
GUIContent* GUIContent::s_ImageContent = nullptr;
GUIContent* GUIContent::s_TextImage = nullptr;
GUIContent* GUIContent::none = nullptr;

// Allocation and construction are separate steps: the constructor is called by hand on the new
// object.
GUIContent* GUIContent::New(OrvaneString* text)
{
    GUIContent* content = OrvaneNew<GUIContent>();
    content->ctor(text);
    return content;
}

void GUIContent::ctor()
{
    m_Text = OrvaneNewString("");
    m_Image = nullptr;
    m_Tooltip = OrvaneNewString("");
}

// The tooltip becomes an empty string, but a null text is passed on and stays null.
void GUIContent::ctor(OrvaneString* text) { ctor(text, nullptr, OrvaneNewString("")); }

void GUIContent::ctor(OrvaneString* text, Texture* image, OrvaneString* tooltip)
{
    m_Text = text;
    m_Image = image;
    m_Tooltip = tooltip;
}

// A shallow copy: both contents refer to the same strings and image, while later setter calls
// affect only one of them.
void GUIContent::ctor(GUIContent* source)
{
    if (source == nullptr)
        OrvaneRaiseNullReference();
    m_Text = source->m_Text;
    m_Image = source->m_Image;
    m_Tooltip = source->m_Tooltip;
}

void GUIContent::cctor()
{
    GUIContent* shared[3];
    // Iterates by reference so that each new object is written back into the array; a plain copy
    // would leave the array unset.
    for (GUIContent*& content : shared)
    {
        content = OrvaneNew<GUIContent>();
        content->ctor();
    }
    s_Text = shared[0];
    s_ImageContent = shared[1];
    s_TextImage = shared[2];
    // A separate object, not one of the temporaries. Callers compare against its address to
    // recognise "no content", so it must not be replaced later.
    none = New(OrvaneNewString(""));
}

void GUIContent::EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<GUIContent>()); }

// Returns the same object each time. After Temp("Hello") and then Temp("Go"), both returned
// pointers read "Go", so a content has to be used before the next one is requested.
GUIContent* GUIContent::Temp(OrvaneString* text)
{
    EnsureStatics();
    s_Text->m_Text = text;
    // Clears a tooltip that an earlier user of the shared object may have set.
    s_Text->m_Tooltip = OrvaneNewString("");
    return s_Text;
}

// Drops the references so that the static objects do not keep a text or image alive between
// passes. The objects themselves stay, and the texts become null, not empty.
void GUIContent::ClearStaticCache()
{
    EnsureStatics();
    s_Text->m_Text = nullptr;
    s_Text->m_Tooltip = OrvaneNewString("");
    s_ImageContent->m_Image = nullptr;
    s_ImageContent->m_Tooltip = OrvaneNewString("");
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}
}

ORVANE_CLASS(VorelEngine::GUIContent, "VorelEngine", "GUIContent", kIMGUIModule, System::Object)
{
    using VorelEngine::GUIContent;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Text, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Image, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Tooltip, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Text, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ImageContent, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_TextImage, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(none, kOrvaneFieldPublic);
    ORVANE_STATIC_CONSTRUCTOR(&GUIContent::cctor);
    // The constructors are overloaded, so each cast picks one by its parameter list; the bare
    // member name would be ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (GUIContent::*)()>(&GUIContent::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (GUIContent::*)(OrvaneString*)>(&GUIContent::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (GUIContent::*)(OrvaneString*, VorelEngine::Texture*, OrvaneString*)>(&GUIContent::ctor),
        kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (GUIContent::*)(GUIContent*)>(&GUIContent::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_text", &GUIContent::get_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_text", &GUIContent::set_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_image", &GUIContent::get_image, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_image", &GUIContent::set_image, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_tooltip", &GUIContent::get_tooltip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_tooltip", &GUIContent::set_tooltip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Temp", &GUIContent::Temp, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearStaticCache", &GUIContent::ClearStaticCache, kOrvaneStatic, kOrvaneNotVirtual);
}
