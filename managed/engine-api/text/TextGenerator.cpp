#include "managed/engine-api/text/TextGenerator.h"

#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::Object;
using VorelEngine::Rect;
using VorelEngine::TextGenerator;

void* (*s_Create)() = nullptr;
void (*s_Destroy)(void*) = nullptr;
// Booleans travel as 32-bit values.
bool (*s_Populate)(TextGenerator*, OrvaneString*, Object*, Color*, int32_t, float, float, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
    int32_t, int32_t, int32_t, float, float, float, float, int32_t, int32_t, uint32_t*) = nullptr;
int32_t (*s_GetCharacterCount)(TextGenerator*) = nullptr;
int32_t (*s_GetLineCount)(TextGenerator*) = nullptr;
void (*s_GetRectExtents)(TextGenerator*, Rect*) = nullptr;
void (*s_GetVertices)(TextGenerator*, OrvaneObject*) = nullptr;
void (*s_GetCharacters)(TextGenerator*, OrvaneObject*) = nullptr;
void (*s_GetLines)(TextGenerator*, OrvaneObject*) = nullptr;

int32_t Flag(bool value) { return value ? 1 : 0; }
}

namespace VorelEngine
{
using System::Collections::Generic::List;

TextGenerator* TextGenerator::New(int32_t initialCapacity)
{
    TextGenerator* generator = OrvaneNew<TextGenerator>();
    generator->ctor(initialCapacity);
    return generator;
}

void TextGenerator::ctor(int32_t initialCapacity)
{
    m_Ptr = Internal_Create();
    m_Verts = List<UIVertex>::New((initialCapacity + 1) * 4);
    m_Characters = List<UICharInfo>::New(initialCapacity + 1);
    m_Lines = List<UILineInfo>::New(20);
}

void* TextGenerator::Internal_Create()
{
    return OrvaneInternalCall(s_Create, "VorelEngine.TextGenerator::Internal_Create()")();
}

void TextGenerator::Internal_Destroy(void* generator)
{
    OrvaneInternalCall(s_Destroy, "VorelEngine.TextGenerator::Internal_Destroy(System.IntPtr)")(generator);
}

void TextGenerator::Dispose()
{
    if (m_Ptr == nullptr)
        return;
    Internal_Destroy(m_Ptr);
    m_Ptr = nullptr;
}

void TextGenerator::Finalize()
{
    Dispose();
}

bool TextGenerator::Populate_Internal(OrvaneString* text, Object* font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
    int32_t fontStyle, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
    int32_t horizontalOverflow, bool updateBounds, int32_t anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds, bool alignByGeometry,
    uint32_t& error)
{
    if (Object::op_Equality(font, nullptr))
    {
        error = 4;
        return false;
    }
    uint32_t engineError = 0;
    const bool valid = OrvaneInternalCall(s_Populate,
        "VorelEngine.TextGenerator::Populate_Internal_Injected(System.String,VorelEngine.Font,VorelEngine.Color&,System.Int32,System.Single,"
        "System.Single,VorelEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "VorelEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)")(this, text,
        font, &color, fontSize, scaleFactor, lineSpacing, fontStyle, Flag(richText), Flag(resizeTextForBestFit), resizeTextMinSize,
        resizeTextMaxSize, verticalOverflow, horizontalOverflow, Flag(updateBounds), anchor, extents.x, extents.y, pivot.x, pivot.y,
        Flag(generateOutOfBounds), Flag(alignByGeometry), &engineError);
    error = engineError;
    return valid;
}

int32_t TextGenerator::get_characterCount()
{
    return OrvaneInternalCall(s_GetCharacterCount, "VorelEngine.TextGenerator::get_characterCount()")(this);
}

int32_t TextGenerator::get_lineCount()
{
    return OrvaneInternalCall(s_GetLineCount, "VorelEngine.TextGenerator::get_lineCount()")(this);
}

Rect TextGenerator::get_rectExtents()
{
    Rect extents {};
    OrvaneInternalCall(s_GetRectExtents, "VorelEngine.TextGenerator::get_rectExtents_Injected(VorelEngine.Rect&)")(this, &extents);
    return extents;
}

void TextGenerator::GetVerticesInternal(OrvaneObject* vertices)
{
    OrvaneInternalCall(s_GetVertices, "VorelEngine.TextGenerator::GetVerticesInternal(System.Object)")(this, vertices);
}

void TextGenerator::GetCharactersInternal(OrvaneObject* characters)
{
    OrvaneInternalCall(s_GetCharacters, "VorelEngine.TextGenerator::GetCharactersInternal(System.Object)")(this, characters);
}

void TextGenerator::GetLinesInternal(OrvaneObject* lines)
{
    OrvaneInternalCall(s_GetLines, "VorelEngine.TextGenerator::GetLinesInternal(System.Object)")(this, lines);
}
}

ORVANE_CLASS(VorelEngine::TextGenerator, "VorelEngine", "TextGenerator", kTextRenderingModule, System::Object)
{
    using VorelEngine::TextGenerator;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Verts, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Characters, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Lines, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", static_cast<void (TextGenerator::*)()>(&TextGenerator::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (TextGenerator::*)(int32_t)>(&TextGenerator::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &TextGenerator::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Dispose", &TextGenerator::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &TextGenerator::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Destroy", &TextGenerator::Internal_Destroy, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Populate_Internal", &TextGenerator::Populate_Internal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_characterCount", &TextGenerator::get_characterCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_lineCount", &TextGenerator::get_lineCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_visibleCharacterCount", &TextGenerator::get_visibleCharacterCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rectExtents", &TextGenerator::get_rectExtents, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetVertices", &TextGenerator::GetVertices, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharacters", &TextGenerator::GetCharacters, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLines", &TextGenerator::GetLines, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetVerticesInternal", &TextGenerator::GetVerticesInternal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharactersInternal", &TextGenerator::GetCharactersInternal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLinesInternal", &TextGenerator::GetLinesInternal, kOrvaneInstance, kOrvaneNotVirtual);
}
