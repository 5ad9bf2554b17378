#pragma once
// A handle on an engine text generator: lays a string out in a font and hands back its vertices,
// characters and lines. Owns its native generator from construction until Dispose or
// finalisation. Remembers its last request, so asking again for the same layout costs nothing.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/text/TextGenerationSettings.h"
#include "managed/engine-api/text/UIVertex.h"

namespace VorelEngine
{
// Bits of a layout's result word.
enum TextGenerationError : uint32_t
{
    TextGenerationError_None = 0,
    TextGenerationError_CustomSizeOnNonDynamicFont = 1,
    TextGenerationError_CustomStyleOnNonDynamicFont = 2,
    TextGenerationError_NoFont = 4,
};

struct TextGenerator : OrvaneObject
{
    void* m_Ptr;                            // the native generator; zero once disposed
    OrvaneString* m_LastString;             // text of the last generation; may be null
    TextGenerationSettings m_LastSettings;  // as the caller gave them, before validation
    bool m_HasGenerated;                    // false: the next cached request generates again
    uint32_t m_LastValid;                   // TextGenerationError bits of the last generation
    System::Collections::Generic::List<UIVertex>* m_Verts;
    System::Collections::Generic::List<UICharInfo>* m_Characters;
    System::Collections::Generic::List<UILineInfo>* m_Lines;
    bool m_CachedVerts;                     // each list is fetched once per generation
    bool m_CachedCharacters;
    bool m_CachedLines;

    static TextGenerator* New(int32_t initialCapacity = 50);
    void ctor() { ctor(50); }
    void ctor(int32_t initialCapacity);
    // Releases the native generator once; later calls do nothing.
    void Dispose();
    void Finalize();
    static void* Internal_Create();
    static void Internal_Destroy(void* generator);

    // Forgets the last request; the lists stay until the next generation.
    void Invalidate() { m_HasGenerated = false; }
    // Laid out with both overflows (width) or the vertical one (height) unlimited; a repeat of the
    // last request makes no engine call.
    float GetPreferredWidth(OrvaneString* text, TextGenerationSettings settings);
    float GetPreferredHeight(OrvaneString* text, TextGenerationSettings settings);
    bool Populate(OrvaneString* text, TextGenerationSettings settings) { return PopulateCached(text, settings) == TextGenerationError_None; }
    // Logs an error against the context for each size or style the font cannot honour; a missing
    // font only returns false.
    bool PopulateAndLogErrors(OrvaneString* text, TextGenerationSettings settings, GameObject* context);
    // The last result when text and settings equal the last request's, else a new generation.
    uint32_t PopulateCached(OrvaneString* text, TextGenerationSettings settings);
    uint32_t PopulateUncached(OrvaneString* text, TextGenerationSettings settings);
    // A font with fixed glyphs takes no size, style or best fit: they are cleared, with a
    // warning naming the font.
    TextGenerationSettings ValidateSettings(TextGenerationSettings settings);

    // False without a font (error 4, no engine call); the error bits are the engine's otherwise.
    bool Populate_Internal(OrvaneString* text, Object* font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
        int32_t fontStyle, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
        int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds, int32_t anchor, Vector2 extents, Vector2 pivot,
        bool generateOutOfBounds, bool alignByGeometry, uint32_t& error);

    // 0 before the first successful generation.
    int32_t get_characterCount();
    int32_t get_lineCount();
    int32_t get_visibleCharacterCount() { return get_characterCount() - 1; }
    Rect get_rectExtents();

    // The last generation's records, fetched from the engine on first read; always the same lists.
    System::Collections::Generic::List<UIVertex>* get_verts();
    System::Collections::Generic::List<UICharInfo>* get_characters();
    System::Collections::Generic::List<UILineInfo>* get_lines();

    // The engine fills the caller's list; a null list raises ArgumentException.
    void GetVertices(System::Collections::Generic::List<UIVertex>* vertices) { GetVerticesInternal(vertices); }
    void GetCharacters(System::Collections::Generic::List<UICharInfo>* characters) { GetCharactersInternal(characters); }
    void GetLines(System::Collections::Generic::List<UILineInfo>* lines) { GetLinesInternal(lines); }
    void GetVerticesInternal(OrvaneObject* vertices);
    void GetCharactersInternal(OrvaneObject* characters);
    void GetLinesInternal(OrvaneObject* lines);
};
}
