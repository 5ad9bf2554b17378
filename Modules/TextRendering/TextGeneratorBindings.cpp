/*
 * Connects the managed text generator and font classes to their native counterparts. Each handler
 * turns its managed self into a native object, forwards the call and converts the result. A
 * generator is created as a raw pointer, filled by the populate call, then read through the count,
 * rectangle and list handlers, and handed back for destruction. The list handlers share
 * CopyIntoList, which writes native records straight into managed arrays.
 * RegisterTextRenderingBindings publishes the handlers by name from one table.
 */
#include "Modules/TextRendering/TextGeneratorBindings.h"

#include <cstring>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"

using TextRendering::Font;

namespace
{
// Element classes in the text-rendering class table.
enum
{
    // These are positions in the class table that CopyIntoList indexes, so a reordering of that
    // table has to be repeated here. A wrong slot would size the list's array for a different
    // element class.
    kUICharInfoSlot = 3,
    kUILineInfoSlot = 4,
    kUIVertexSlot = 5,
};

// Callers dereference the result without a check, relying on the lookup to throw when the managed
// object holds no generator.
TextGenerator* Self(ScriptingObjectPtr self)
{
    return GetPointerHolderSelfOrThrow<TextGenerator>(self);
}

// Copies the records bit for bit into a managed List`1, replacing its item array only when that
// is too short; the count becomes the record count and the version moves once.
template<class T>
void CopyIntoList(ScriptingObjectPtr list, const dynamic_array<T>& records, uint32_t elementSlot)
{
    // Managed list counts are signed 32-bit, hence the narrowing from size_t.
    const int32_t count = static_cast<int32_t>(records.size());
    // T and elementSlot must describe the same record: sizeof(T) is the native size, and the copy
    // below assumes that managed elements have exactly that layout.
    void* elements = ResizeScriptingList(list, GetOrBuildTextRenderingScriptingClasses().Class(elementSlot), sizeof(T), count);
    // With no records the resize above has still run, so a list filled earlier ends up with count
    // zero; only the copy is skipped.
    if (elements != nullptr && count != 0)
        std::memcpy(elements, records.data(), sizeof(T) * records.size());
}

// Unlike Self, this accepts a null wrapper and passes on a null font, so a missing font reaches
// Populate and comes back as an error word instead of an exception here. The cast is unchecked, so
// the wrapper must belong to a Font.
Font* FontOf(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<Font*>(GetCachedPtrFromScriptingWrapper(wrapper)) : nullptr;
}

void* TextGenerator_Internal_Create()
{
    // Ownership passes to the caller as an untyped pointer; it has to come back through
    // TextGenerator_Internal_Destroy, which frees with the same memory label.
    return NewObjectWithLabel<TextGenerator>(kMemNewDelete);
}

void TextGenerator_Internal_Destroy(void* generator)
{
    // The cast restores the type so that the destructor runs; deletion through void* could not do
    // that. Null is accepted and does nothing.
    if (generator != nullptr)
        DeleteObjectWithLabel(static_cast<TextGenerator*>(generator), kMemNewDelete);
}

// Gathers the flat argument list into one TextGenerationRequest. Flags arrive as 32-bit integers
// and go through ScriptingBool, while the colour arrives by pointer and must not be null. The
// return value tells whether generation succeeded, and errorWord is written in both cases.
bool TextGenerator_Populate_Internal_Injected(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBAf* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t fontStyle, int32_t richText, int32_t resizeTextForBestFit,
    int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow, int32_t horizontalOverflow, int32_t updateBounds,
    int32_t textAnchor, float extentsX, float extentsY, float pivotX, float pivotY, int32_t generateOutOfBounds, int32_t alignByGeometry,
    uint32_t* errorWord)
{
    // Resolved first, so a bad self throws before the request is built or errorWord is touched.
    TextGenerator* generator = Self(self);
    TextGenerationRequest request;
    request.font = FontOf(font);
    request.color = *color;
    request.fontSize = fontSize;
    request.scaleFactor = scaleFactor;
    request.lineSpacing = lineSpacing;
    request.fontStyle = static_cast<uint32_t>(fontStyle);
    request.richText = ScriptingBool(richText);
    request.resizeTextForBestFit = ScriptingBool(resizeTextForBestFit);
    request.resizeTextMinSize = resizeTextMinSize;
    request.resizeTextMaxSize = resizeTextMaxSize;
    request.verticalOverflow = verticalOverflow;
    request.horizontalOverflow = horizontalOverflow;
    request.updateBounds = ScriptingBool(updateBounds);
    request.textAnchor = textAnchor;
    request.extents = Vector2f(extentsX, extentsY);
    request.pivot = Vector2f(pivotX, pivotY);
    request.generateOutOfBounds = ScriptingBool(generateOutOfBounds);
    request.alignByGeometry = ScriptingBool(alignByGeometry);
    // Starting from zero gives the caller a defined error word even if Populate sets none.
    uint32_t error = 0;
    // The length travels with the characters, so nothing here depends on a terminator.
    const bool valid = generator->Populate(GetScriptingStringChars(text), GetScriptingStringLength(text), request, error);
    *errorWord = error;
    return valid;
}

void TextGenerator_get_rectExtents_Injected(ScriptingObjectPtr self, Rectf* extents)
{
    *extents = Self(self)->GetRectExtents();
}

int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    return Self(self)->GetCharacterCount();
}

int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    return Self(self)->GetLineCount();
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
{
    // The list is checked before the generator is looked up, so when both are bad the list's error
    // is the one reported.
    if (vertices == nullptr)
        RaiseArgumentException("The vertices list cannot be null");
    CopyIntoList(vertices, Self(self)->GetVertices(), kUIVertexSlot);
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters)
{
    if (characters == nullptr)
        RaiseArgumentException("The characters list cannot be null");
    CopyIntoList(characters, Self(self)->GetCharacters(), kUICharInfoSlot);
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines)
{
    if (lines == nullptr)
        RaiseArgumentException("The lines list cannot be null");
    CopyIntoList(lines, Self(self)->GetLines(), kUILineInfoSlot);
}

ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    // Going through PPtr turns the font's reference into an object pointer; null means there is no
    // material to wrap, and managed code then receives null.
    Object* material = PPtr<Object>(GetNativeSelfOrThrow<Font>(self)->GetMaterial());
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

bool Font_get_dynamic(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<Font>(self)->GetDynamic();
}

int32_t Font_get_fontSize(ScriptingObjectPtr self)
{
    return GetNativeSelfOrThrow<Font>(self)->GetFontSize();
}

// The character's low byte as a signed byte, as the font's glyph index keys it.
bool Font_HasCharacter(ScriptingObjectPtr self, char16_t character)
{
    return GetNativeSelfOrThrow<Font>(self)->HasCharacter(static_cast<int8_t>(character & 0xFF));
}

// The function's type is erased here, so the compiler cannot compare a handler's signature with
// its managed declaration; both must be changed together.
struct Binding
{
    const char* name;
    const void* function;
};

#define TEXT_BINDING(name, function) { name, reinterpret_cast<const void*>(&function) }

// The handlers have internal linkage, so this table is their only way out: one that is not listed
// here cannot be called from managed code. Each name must match the managed type and method
// exactly.
const Binding kBindings[] = {
    TEXT_BINDING("VorelEngine.TextGenerator::Internal_Create", TextGenerator_Internal_Create),
    TEXT_BINDING("VorelEngine.TextGenerator::Internal_Destroy", TextGenerator_Internal_Destroy),
    TEXT_BINDING("VorelEngine.TextGenerator::Populate_Internal_Injected", TextGenerator_Populate_Internal_Injected),
    TEXT_BINDING("VorelEngine.TextGenerator::get_rectExtents_Injected", TextGenerator_get_rectExtents_Injected),
    TEXT_BINDING("VorelEngine.TextGenerator::get_characterCount", TextGenerator_get_characterCount),
    TEXT_BINDING("VorelEngine.TextGenerator::get_lineCount", TextGenerator_get_lineCount),
    TEXT_BINDING("VorelEngine.TextGenerator::GetVerticesInternal", TextGenerator_GetVerticesInternal),
    TEXT_BINDING("VorelEngine.TextGenerator::GetCharactersInternal", TextGenerator_GetCharactersInternal),
    TEXT_BINDING("VorelEngine.TextGenerator::GetLinesInternal", TextGenerator_GetLinesInternal),
    TEXT_BINDING("VorelEngine.Font::get_material", Font_get_material),
    TEXT_BINDING("VorelEngine.Font::get_dynamic", Font_get_dynamic),
    TEXT_BINDING("VorelEngine.Font::get_fontSize", Font_get_fontSize),
    TEXT_BINDING("VorelEngine.Font::HasCharacter", Font_HasCharacter),
};
}

void RegisterTextRenderingBindings()
{
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
