#pragma once
// A handle on an engine text generator: lays a string out in a font and hands back its vertices,
// characters and lines. Owns its native generator from construction until Dispose or
// finalisation.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/text/UIVertex.h"

namespace VorelEngine
{
struct TextGenerator : OrvaneObject
{
    void* m_Ptr;  // the native generator; zero once disposed
    System::Collections::Generic::List<UIVertex>* m_Verts;
    System::Collections::Generic::List<UICharInfo>* m_Characters;
    System::Collections::Generic::List<UILineInfo>* m_Lines;

    static TextGenerator* New(int32_t initialCapacity = 50);
    void ctor() { ctor(50); }
    void ctor(int32_t initialCapacity);
    // Releases the native generator once; later calls do nothing.
    void Dispose();
    void Finalize();
    static void* Internal_Create();
    static void Internal_Destroy(void* generator);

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

    // The engine fills the caller's list; a null list raises ArgumentException.
    void GetVertices(System::Collections::Generic::List<UIVertex>* vertices) { GetVerticesInternal(vertices); }
    void GetCharacters(System::Collections::Generic::List<UICharInfo>* characters) { GetCharactersInternal(characters); }
    void GetLines(System::Collections::Generic::List<UILineInfo>* lines) { GetLinesInternal(lines); }
    void GetVerticesInternal(OrvaneObject* vertices);
    void GetCharactersInternal(OrvaneObject* characters);
    void GetLinesInternal(OrvaneObject* lines);
};
}
