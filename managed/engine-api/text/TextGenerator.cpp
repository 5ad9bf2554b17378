/*
 * Lays out text through engine calls found by name and keeps enough state to skip repeated work.
 * Requests run from PopulateCached to PopulateUncached, which records the request, has
 * ValidateSettings adapt it to the font and passes it to the engine in Populate_Internal. The
 * vertices, characters and lines stay on the native side until a getter first asks for them, and a
 * flag for each list notes that it has been fetched. A new generation clears those flags, so a
 * layout has to be requested before its lists are read. The native generator lives from the
 * constructor to Dispose, which the finalizer also runs.
 */
#include "managed/engine-api/text/TextGenerator.h"

#include <cstddef>

#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/text/Font.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::Object;
using VorelEngine::Rect;
using VorelEngine::TextGenerator;

// Each pointer starts null and is handed to OrvaneInternalCall with the name of the engine method.
// Nothing ties the C++ signature to that name at compile time, so a change on the engine side must
// be repeated here by hand.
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

// One format argument: the font (or its name).
OrvaneArrayOf<OrvaneObject*>* OneArgument(OrvaneObject* argument)
{
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(1);
    arguments->Elements()[0] = argument;
    return arguments;
}
}

namespace VorelEngine
{
using System::Collections::Generic::List;

// The engine's class table and the managed layout agree on these offsets.
static_assert(offsetof(TextGenerator, m_Ptr) == 16 && offsetof(TextGenerator, m_LastString) == 24);
// The settings take 96 bytes from offset 32, so m_HasGenerated lands on 32 + 96 = 128 and the
// 32-bit m_LastValid is aligned to 132. A field added to TextGenerationSettings moves everything
// from here on.
static_assert(offsetof(TextGenerator, m_LastSettings) == 32 && offsetof(TextGenerator, m_HasGenerated) == 128);
static_assert(offsetof(TextGenerator, m_LastValid) == 132 && offsetof(TextGenerator, m_Verts) == 136);
static_assert(offsetof(TextGenerator, m_Characters) == 144 && offsetof(TextGenerator, m_Lines) == 152);
// Three 8-byte list pointers from 136 end at 160, where the flags follow as single bytes.
static_assert(offsetof(TextGenerator, m_CachedVerts) == 160 && offsetof(TextGenerator, m_CachedCharacters) == 161);
static_assert(offsetof(TextGenerator, m_CachedLines) == 162);

TextGenerator* TextGenerator::New(int32_t initialCapacity)
{
    TextGenerator* generator = OrvaneNew<TextGenerator>();
    generator->ctor(initialCapacity);
    return generator;
}

// The capacities leave room for one record beyond the text and four vertices for each record: 50
// gives 51 characters and 204 vertices. They are starting sizes and not limits, because the engine
// replaces an array that is too short.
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

// Clearing m_Ptr after the release is what makes a second call, or a finalizer that runs after an
// explicit Dispose, return at the null test without destroying the generator twice.
void TextGenerator::Dispose()
{
    if (m_Ptr == nullptr)
        return;
    Internal_Destroy(m_Ptr);
    m_Ptr = nullptr;
}

// The runtime runs the base finalizer after this one, also when it throws.
void TextGenerator::Finalize()
{
    Dispose();
}

bool TextGenerator::Populate_Internal(OrvaneString* text, Object* font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
    int32_t fontStyle, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
    int32_t horizontalOverflow, bool updateBounds, int32_t anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds, bool alignByGeometry,
    uint32_t& error)
{
    // Without a font the engine is not called, so the native generator keeps the layout it had
    // before. The 4 is TextGenerationError_NoFont.
    if (Object::op_Equality(font, nullptr))
    {
        error = 4;
        return false;
    }
    uint32_t engineError = 0;
    // The colour goes by address, the two vectors as four separate floats and the flags as
    // integers. Many neighbouring arguments share a type, such as scale factor and line spacing or
    // vertical and horizontal overflow, so the compiler does not notice if two of them are
    // swapped.
    const bool valid = OrvaneInternalCall(s_Populate,
        "VorelEngine.TextGenerator::Populate_Internal_Injected(System.String,VorelEngine.Font,VorelEngine.Color&,System.Int32,System.Single,"
        "System.Single,VorelEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "VorelEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)")(this, text,
        font, &color, fontSize, scaleFactor, lineSpacing, fontStyle, Flag(richText), Flag(resizeTextForBestFit), resizeTextMinSize,
        resizeTextMaxSize, verticalOverflow, horizontalOverflow, Flag(updateBounds), anchor, extents.x, extents.y, pivot.x, pivot.y,
        Flag(generateOutOfBounds), Flag(alignByGeometry), &engineError);
    // The engine writes to a local, and the caller's variable changes only once the call has
    // returned.
    error = engineError;
    return valid;
}

// Counts one record more than the text shows: "ab" gives 3, which is why get_visibleCharacterCount
// subtracts one.
int32_t TextGenerator::get_characterCount()
{
    return OrvaneInternalCall(s_GetCharacterCount, "VorelEngine.TextGenerator::get_characterCount()")(this);
}

int32_t TextGenerator::get_lineCount()
{
    return OrvaneInternalCall(s_GetLineCount, "VorelEngine.TextGenerator::get_lineCount()")(this);
}

// The settings are a copy, so the caller's own are untouched, but the altered request becomes the
// generator's last one. The lists then describe the unlimited layout, and a later Populate with
// the original settings generates again if they differ from the altered ones.
float TextGenerator::GetPreferredWidth(OrvaneString* text, TextGenerationSettings settings)
{
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    PopulateCached(text, settings);
    return get_rectExtents().m_Width;
}

// Leaves the horizontal overflow as the caller set it, so the height belongs to text kept to the
// caller's width rule. If that overflow is already 1, this is the same request as
// GetPreferredWidth makes, and calling one after the other generates once.
float TextGenerator::GetPreferredHeight(OrvaneString* text, TextGenerationSettings settings)
{
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    PopulateCached(text, settings);
    return get_rectExtents().m_Height;
}

bool TextGenerator::PopulateAndLogErrors(OrvaneString* text, TextGenerationSettings settings, GameObject* context)
{
    const uint32_t error = PopulateCached(text, settings);
    // The bits are tested one by one: a result of 3 logs both messages, while 4 logs none and
    // still returns false. A repeated request gets its stored result from PopulateCached, so its
    // errors are logged again on each call.
    if (error == TextGenerationError_None)
        return true;
    if ((error & TextGenerationError_CustomSizeOnNonDynamicFont) != 0)
        Debug::LogErrorFormatContext(context, OrvaneNewString("The font {0} has fixed glyphs and cannot be drawn at another size."),
            OneArgument(settings.font));
    if ((error & TextGenerationError_CustomStyleOnNonDynamicFont) != 0)
        Debug::LogErrorFormatContext(context, OrvaneNewString("The font {0} has fixed glyphs and cannot be drawn in another style."),
            OneArgument(settings.font));
    return false;
}

uint32_t TextGenerator::PopulateCached(OrvaneString* text, TextGenerationSettings settings)
{
    // m_HasGenerated is tested first because the stored text and settings mean nothing before the
    // first generation or after Invalidate. Failures are remembered too: a request that ended in
    // error 4 returns 4 again without another attempt.
    if (m_HasGenerated && System::String_Equals(text, m_LastString) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateUncached(text, settings);
}

uint32_t TextGenerator::PopulateUncached(OrvaneString* text, TextGenerationSettings settings)
{
    m_LastString = text;
    m_HasGenerated = true;
    // The lists still hold the previous layout at this point; clearing the flags makes the next
    // read of each one fetch again.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // The settings are stored as given, because PopulateCached compares them with what the caller
    // passes next. If the validated copy were stored, size 20 on a fixed font would be kept as 0,
    // would never match the next 20, and each call would generate and warn again.
    m_LastSettings = settings;
    const TextGenerationSettings valid = ValidateSettings(settings);
    uint32_t error = 0;
    // The returned bool is not used; the error word carries the result, and zero means success.
    Populate_Internal(text, valid.font, valid.color, valid.fontSize, valid.scaleFactor, valid.lineSpacing, valid.fontStyle, valid.richText,
        valid.resizeTextForBestFit, valid.resizeTextMinSize, valid.resizeTextMaxSize, valid.verticalOverflow, valid.horizontalOverflow,
        valid.updateBounds, valid.textAnchor, valid.generationExtents, valid.pivot, valid.generateOutOfBounds, valid.alignByGeometry, error);
    m_LastValid = error;
    return error;
}

// Settings for a dynamic font pass through unchanged. A missing font takes the same path as a
// fixed one but without warnings, as there is no font to name, and Populate_Internal then reports
// it. The hasFont test must come first, since get_dynamic is called on the font.
TextGenerationSettings TextGenerator::ValidateSettings(TextGenerationSettings settings)
{
    const bool hasFont = Object::op_Inequality(settings.font, nullptr);
    if (hasFont && settings.font->get_dynamic())
        return settings;
    // Any size other than 0 counts as a custom one, even one equal to the font's own: 16 on a
    // fixed 16-pixel font still warns and becomes 0.
    if (settings.fontSize != 0 || settings.fontStyle != 0)
    {
        if (hasFont)
            Debug::LogWarningFormatContext(settings.font, OrvaneNewString("The font '{0}' has fixed glyphs: its own size and plain style are used."),
                OneArgument(settings.font->get_name()));
        settings.fontSize = 0;
        settings.fontStyle = 0;
    }
    if (settings.resizeTextForBestFit)
    {
        if (hasFont)
            Debug::LogWarningFormatContext(settings.font, OrvaneNewString("The font '{0}' has fixed glyphs: best fit is turned off."),
                OneArgument(settings.font->get_name()));
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

// Refills the generator's own list, so a caller that keeps the pointer sees its contents change
// when the list is read after a later generation. The flag is set after the fetch; if the fetch
// raises, the next read tries again.
List<UIVertex>* TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        m_CachedVerts = true;
    }
    return m_Verts;
}

// Has its own flag, so reading the characters does not fetch the vertices or lines.
List<UICharInfo>* TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}

List<UILineInfo>* TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}

// Asks the engine on each call, unlike the lists, and receives the rectangle through a pointer to
// a local.
Rect TextGenerator::get_rectExtents()
{
    Rect extents {};
    OrvaneInternalCall(s_GetRectExtents, "VorelEngine.TextGenerator::get_rectExtents_Injected(VorelEngine.Rect&)")(this, &extents);
    return extents;
}

// The list crosses as a plain object, so its element type is no longer checked here; the typed
// GetVertices is the way in that keeps it right.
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
    ORVANE_INTERFACE(System::IDisposable);
    // The fields follow the declaration order that the offset assertions above check.
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LastString, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LastSettings, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HasGenerated, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LastValid, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Verts, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Characters, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Lines, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CachedVerts, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CachedCharacters, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CachedLines, kOrvaneFieldPrivate);
    // The casts pick one of the two ctor overloads, whose address would otherwise be ambiguous.
    ORVANE_METHOD(".ctor", static_cast<void (TextGenerator::*)()>(&TextGenerator::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<void (TextGenerator::*)(int32_t)>(&TextGenerator::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the base object's finalizer slot so that the runtime reaches it by virtual dispatch;
    // the other methods here are registered without a slot.
    ORVANE_METHOD("Finalize", &TextGenerator::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Dispose", &TextGenerator::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &TextGenerator::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Destroy", &TextGenerator::Internal_Destroy, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Populate_Internal", &TextGenerator::Populate_Internal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_characterCount", &TextGenerator::get_characterCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_lineCount", &TextGenerator::get_lineCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_visibleCharacterCount", &TextGenerator::get_visibleCharacterCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rectExtents", &TextGenerator::get_rectExtents, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_verts", &TextGenerator::get_verts, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_characters", &TextGenerator::get_characters, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_lines", &TextGenerator::get_lines, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Invalidate", &TextGenerator::Invalidate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPreferredWidth", &TextGenerator::GetPreferredWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPreferredHeight", &TextGenerator::GetPreferredHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Populate", &TextGenerator::Populate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PopulateAndLogErrors", &TextGenerator::PopulateAndLogErrors, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PopulateCached", &TextGenerator::PopulateCached, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PopulateUncached", &TextGenerator::PopulateUncached, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ValidateSettings", &TextGenerator::ValidateSettings, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetVertices", &TextGenerator::GetVertices, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharacters", &TextGenerator::GetCharacters, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLines", &TextGenerator::GetLines, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetVerticesInternal", &TextGenerator::GetVerticesInternal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharactersInternal", &TextGenerator::GetCharactersInternal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLinesInternal", &TextGenerator::GetLinesInternal, kOrvaneInstance, kOrvaneNotVirtual);
}
