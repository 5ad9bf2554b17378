/*
 * Keeps laid-out GUI texts as ready meshes, so that asking again for the same text with the same
 * settings costs a search instead of a layout. A request is first normalised, then compared with
 * the cached entries; a miss builds an entry through Generate and FillMesh. The origin, cursor and
 * character queries then place a finished entry in a rectangle. Hits stamp the current frame, and
 * CleanupTextMeshCache weighs that stamp against the entry's lifetime. The entry array, search
 * start and default font are shared static state without locking.
 */
#include "Modules/TextRendering/TextMeshCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"

namespace TextRendering
{
namespace
{
// 65532 vertices are 16383 quads of 4, which makes 65531 the highest vertex index and keeps it
// within 16 bits. kAnyAnchor lies one past the last real anchor, 8.
enum
{
    kTextMeshChannels = 25,           // position, colour, uv0
    kMostTextMeshVertices = 65532,
    kMostStackIndexBytes = 2002,
    kMostFontSize = 500,
    kAnyAnchor = 9,
};

// The vertex of a text mesh, in the default formats of its channels.
struct TextMeshVertex
{
    Vector3f position;
    PackedColorRGBA color;
    Vector2f uv;
};
// The array is handed to the mesh as raw bytes, so the struct must be packed as 12 bytes of
// position, 4 of colour and 8 of uv; padding would shift every vertex after the first.
static_assert(sizeof(TextMeshVertex) == 24);

typedef dynamic_array<TextMeshEntry*, 16> TextMeshEntryArray;

TextMeshRefreshHook s_RefreshHook = nullptr;
void* s_RefreshHookData = nullptr;
// Created by Entries() on first use; the other functions treat null as an empty cache.
TextMeshEntryArray* s_Entries = nullptr;
// Held as an ID instead of a pointer, so ResolveFont looks the object up again on each use and can
// notice that it is gone.
InstanceID s_DefaultFont = 0;
// Where the next search starts: just after the last hit, since a GUI asks for its texts in the
// same order every frame.
size_t s_NextSearchStart = 0;

void DestroyTextMeshCache(void*)
{
    // The entries go first, because the array holds plain pointers and deleting it alone would
    // leak them and their meshes.
    ClearTextMeshGeneratorCache();
    if (s_Entries != nullptr)
        DeleteObjectWithLabel(s_Entries, kMemUtility);
    s_Entries = nullptr;
}

// There is no start-up callback to register, since the array is created on demand; only the
// teardown is needed.
StaticInitRegistration s_CacheRegistration(nullptr, DestroyTextMeshCache, 0);
StaticVertexFormat s_TextMeshVertexFormat(kTextMeshChannels);

TextMeshEntryArray& Entries()
{
    if (s_Entries == nullptr)
        s_Entries = NewObjectWithLabel<TextMeshEntryArray>(kMemUtility, kMemUtility);
    return *s_Entries;
}

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the frame is a constant 0, so entries stamped in that state do not
    // age.
    return time != nullptr ? time->GetFrameCount() : 0;
}

Font* ResolveFont(Font* font)
{
    if (font != nullptr)
        return font;
    // The remembered ID is used only while it still leads to a Font. Otherwise the default font is
    // fetched again and its ID stored, with 0 standing for none.
    if (s_DefaultFont != 0)
    {
        Object* object = Object::IDToPointer(s_DefaultFont);
        if (object != nullptr && object->IsDerivedFrom(&Font::s_TypeRecord))
            return static_cast<Font*>(object);
    }
    Font* found = GetDefaultFont();
    s_DefaultFont = found != nullptr ? found->GetInstanceID() : 0;
    return found;
}

bool SameColor(PackedColorRGBA a, PackedColorRGBA b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Cheap fields first; the text last.
bool Matches(const TextMeshEntry& entry, const TextMeshRequest& request, InstanceID font)
{
    if (entry.font != font || (request.anchor != kAnyAnchor && entry.anchor != request.anchor) || entry.alignment != request.alignment)
        return false;
    if (entry.wrapWidth != request.wrapWidth || entry.tabSize != request.tabSize || entry.lineSpacing != request.lineSpacing)
        return false;
    if (entry.fontSize != request.fontSize || entry.pixelScale != request.pixelScale || entry.fontStyle != request.fontStyle)
        return false;
    if (entry.richText != uint8_t(request.richText) || entry.pixelCorrect != uint8_t(request.pixelCorrect) || !SameColor(entry.color, request.color))
        return false;
    // Equal lengths are established before memcmp, which keeps the comparison inside both buffers.
    // A length of 0 skips it, so an empty request may carry a null text pointer.
    return entry.text.GetLength() == request.length
        && (request.length == 0 || std::memcmp(entry.text.GetText(), request.text, size_t(request.length) * sizeof(char16_t)) == 0);
}

Mesh* CreateHiddenMesh()
{
    Object* object = Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    object->SetHideFlags(61);
    return static_cast<Mesh*>(object);
}

void FillMesh(TextMeshEntry& entry, const TextMeshGenerator& generator, const dynamic_array<UIVertex>& vertices)
{
    if (entry.mesh == nullptr)
        entry.mesh = CreateHiddenMesh();
    else
        entry.mesh->Clear(false);
    Mesh* mesh = entry.mesh;
    // The entry then stays without a mesh, but Generate still gives it bounds and cursor
    // positions.
    if (mesh == nullptr)
        return;

    // Vertices past the 16-bit limit are dropped, so a very long text is drawn only in part.
    const uint32_t vertexCount = static_cast<uint32_t>(std::min<size_t>(vertices.size(), kMostTextMeshVertices));
    dynamic_array<TextMeshVertex> packed(kMemTempAlloc);
    packed.resize_uninitialized(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        packed[i] = { vertices[i].position, vertices[i].color, vertices[i].uv0 };
    mesh->SetVertexData(BuildVertexChannelsLayout(kTextMeshChannels), packed.data(), vertexCount);

    const int32_t materialCount = generator.GetMaterialCount();
    mesh->SetSubMeshCount(materialCount, false);
    for (int32_t material = 0; material < materialCount; ++material)
    {
        // A material without indices keeps its empty submesh, so submesh numbers stay equal to
        // material numbers.
        const dynamic_array<uint16_t>& indices = generator.GetSubMeshIndices(material);
        if (!indices.empty())
            mesh->SetSubMeshIndices(indices.data(), static_cast<uint32_t>(indices.size()), material, 0, true, false, 0);
    }
    const Rectf& bounds = entry.bounds;
    // The box is built from centre and half size: a 30 by 16 layout at the origin gives centre
    // (15, 8) and half size (15, 8), flat in z.
    mesh->SetBounds(AABB(Vector3f(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, 0), Vector3f(bounds.width / 2, bounds.height / 2, 0)));
    if (IsGfxDevice())
        mesh->UploadMeshData(GetGfxDevice());
}

// Expects the entry's key fields and text to be set already, since every setting is read from
// there and not from the request. Fills in bounds, mesh and cursor positions.
void Generate(TextMeshEntry& entry, Font& font)
{
    const int32_t length = entry.text.GetLength();
    dynamic_array<UIVertex> vertices(kMemTempAlloc);
    // Four vertices per character, plus four for the closing position: "abc" takes 16.
    vertices.resize_initialized(4 * size_t(length + 1), UIVertex());

    TextMeshGenerationSettings settings;
    settings.color = entry.color;
    settings.size = entry.fontSize;
    settings.fontStyle = static_cast<uint32_t>(entry.fontStyle);
    settings.richText = entry.richText != 0;
    // The largest float as height leaves the text unlimited downwards; only the wrap width can
    // constrain it.
    settings.extents = Vector2f(entry.wrapWidth, 3.4028235e38f);
    settings.lineSpacing = entry.lineSpacing;
    settings.pixelGrid = entry.pixelScale;
    settings.alignment = entry.alignment;
    settings.tabSize = static_cast<int32_t>(entry.tabSize);
    settings.pixelRounding = entry.pixelCorrect != 0;
    TextMeshGenerator generator(entry.text.GetText(), length, font, settings, vertices);

    // Single-material indices stay on the stack for short texts.
    const size_t indexCount = 6 * size_t(std::min(length, 16382) + 1);
    uint16_t stackIndices[kMostStackIndexBytes / sizeof(uint16_t)];
    uint16_t* heapIndices = nullptr;
    // A text of 165 characters needs 996 indices, or 1992 bytes, and stays on the stack; 166
    // characters need 2004 bytes and go to the heap. If that allocation fails, the generator is
    // simply given no scratch.
    if (indexCount * sizeof(uint16_t) < kMostStackIndexBytes)
        generator.SetIndexScratch(stackIndices, indexCount);
    else if ((heapIndices = static_cast<uint16_t*>(AllocateWithLabel(indexCount * sizeof(uint16_t), alignof(uint16_t), kMemTempAlloc, 0, __FILE__, __LINE__))) != nullptr)
        generator.SetIndexScratch(heapIndices, indexCount);

    generator.Prepare();
    generator.Generate();
    // Must precede FillMesh, which derives the mesh's bounding box from entry.bounds.
    entry.bounds = generator.GetBounds();
    FillMesh(entry, generator, vertices);
    const dynamic_array<Vector2f>& cursors = generator.GetCursorPositions();
    entry.cursorPositions.resize_uninitialized(cursors.size());
    std::copy(cursors.begin(), cursors.end(), entry.cursorPositions.begin());
    // Freed only now, because the generator was handed this buffer and FillMesh has just read its
    // submesh indices.
    if (heapIndices != nullptr)
        FreeWithLabel(heapIndices, kMemTempAlloc);
}
}

TextMeshEntry::TextMeshEntry()
    : cursorPositions(kMemNewDelete)
{
}

TextMeshEntry::~TextMeshEntry()
{
    if (mesh != nullptr)
        Object::DestroySingleObject(mesh);
}

// Normalises the request, scans the cache once around from the last hit, and builds an entry on a
// miss. The array stores pointers, so a returned entry stays put when the array grows.
TextMeshEntry* GetTextMeshEntry(const TextMeshRequest& asked)
{
    Font* font = ResolveFont(asked.font);
    if (font == nullptr)
        return nullptr;

    TextMeshRequest request = asked;
    request.fontSize = std::min(request.fontSize, int32_t(kMostFontSize));
    // Has to be worked out before the next block zeroes both fields. Zeroing makes requests that
    // differ only in ignored overrides share one entry.
    const bool overridesIgnored = !font->GetDynamic() && (request.fontSize != 0 || request.fontStyle != 0);
    if (!font->GetDynamic())
    {
        request.fontSize = 0;
        request.fontStyle = 0;
    }
    // The remainder is the anchor's column: anchor 5 gives 2 (right), anchor 7 gives 1 (centre).
    // An explicit alignment is left alone.
    if (request.anchor >= 0 && request.anchor < kAnyAnchor && request.alignment == 3)
        request.alignment = request.anchor % 3;

    const InstanceID fontID = font->GetInstanceID();
    const int32_t frame = CurrentFrame();
    TextMeshEntryArray& entries = Entries();
    // Keys are unique, so where the scan starts changes nothing but its length; a request for
    // any anchor may match several entries and takes the first in order.
    const size_t count = entries.size();
    // The stored start can lie at or past the end, after a hit on the last entry or after
    // removals, so it is checked against the current count and falls back to 0.
    const size_t start = request.anchor != kAnyAnchor && s_NextSearchStart < count ? s_NextSearchStart : 0;
    for (size_t step = 0; step < count; ++step)
    {
        // Wraps around: with 5 entries and start 3 the order is 3, 4, 0, 1, 2.
        const size_t index = start + step < count ? start + step : start + step - count;
        TextMeshEntry* entry = entries[index];
        if (Matches(*entry, request, fontID))
        {
            entry->lastUsedFrame = frame;
            s_NextSearchStart = index + 1;
            return entry;
        }
    }

    // Logged only on a miss, so a label asked for every frame does not repeat the warning every
    // frame.
    if (overridesIgnored)
        LogFormatted(kLogModeScriptingWarning, fontID, __LINE__, "Font size and style overrides are only supported for dynamic fonts.");
    TextMeshEntry* entry = NewObjectWithLabel<TextMeshEntry>(kMemNewDelete);
    entry->font = fontID;
    entry->pixelCorrect = request.pixelCorrect;
    entry->wrapWidth = request.wrapWidth;
    entry->alignment = request.alignment;
    entry->lineSpacing = request.lineSpacing;
    entry->tabSize = request.tabSize;
    entry->anchor = static_cast<uint8_t>(request.anchor);
    entry->richText = request.richText;
    entry->fontSize = request.fontSize;
    entry->pixelScale = request.pixelScale;
    entry->fontStyle = request.fontStyle;
    entry->color = request.color;
    // The entry outlives the caller's buffer and later lookups compare against this text, so it
    // needs its own characters.
    entry->text.CopyFrom(request.text, request.length);
    entry->lifetime = request.lifetime;
    Generate(*entry, *font);
    entry->lastUsedFrame = frame;
    entries.push_back(entry);
    return entry;
}

Vector2f GetTextMeshOrigin(const TextMeshEntry& entry, const Rectf& rect)
{
    // An entry built by a request for any anchor stores 9 and has no place in the rectangle, so
    // its origin is zero.
    if (entry.anchor >= kAnyAnchor)
        return Vector2f(0.0f, 0.0f);
    const float columns[3] = { rect.x, rect.x + rect.width / 2, rect.x + rect.width };
    const float height = entry.bounds.height;
    // The text's height is taken off for the middle and bottom rows. In a rectangle at y 7 with
    // height 50, text 16 tall starts at 7, 24 or 41.
    const float rows[3] = { rect.y, (rect.y + (rect.y + rect.height) - height) / 2, rect.y + rect.height - height };
    Vector2f origin(columns[entry.anchor % 3], rows[entry.anchor / 3]);
    // Adding a half before floor rounds halves upwards: 24.5 becomes 25 and -0.5 becomes 0.
    if (entry.pixelCorrect)
        origin = Vector2f(std::floor(origin.x + 0.5f), std::floor(origin.y + 0.5f));
    return origin;
}

Vector2f GetTextMeshCursorPosition(const TextMeshEntry& entry, const Rectf& rect, int32_t index)
{
    if (entry.cursorPositions.empty())
        return GetTextMeshOrigin(entry, rect);
    // Index 16382 is the last whose four vertices fit: 4 * 16382 + 4 is 65532, while 16383 would
    // give 65536. The 64-bit product keeps huge indices from overflowing.
    if (4 * int64_t(index) + 4 > 65535)
        index = 16382;
    // The text's length itself is a valid index, meaning the cursor after the last character;
    // negative indices become 0.
    index = std::clamp(index, 0, entry.text.GetLength());
    index = std::min(index, static_cast<int32_t>(entry.cursorPositions.size()) - 1);
    const Vector2f origin = GetTextMeshOrigin(entry, rect);
    const Vector2f& cursor = entry.cursorPositions[size_t(index)];
    return Vector2f(cursor.x + origin.x, cursor.y + origin.y);
}

int32_t GetTextMeshCharacterIndex(const TextMeshEntry& entry, const Rectf& rect, const Vector2f& point)
{
    const dynamic_array<Vector2f>& cursors = entry.cursorPositions;
    if (cursors.empty())
        return 0;
    const Vector2f origin = GetTextMeshOrigin(entry, rect);
    const Vector2f p(point.x - origin.x, point.y - origin.y);

    float lineHeight = 0.0f;
    Object* fontObject = Object::IDToPointer(entry.font);
    if (fontObject != nullptr && fontObject->IsDerivedFrom(&Font::s_TypeRecord))
    {
        const Font& font = *static_cast<Font*>(fontObject);
        lineHeight = font.GetLineSpacing();
        // Line spacing scales with the requested size: spacing 16 in a font of size 16 becomes 24
        // for an entry of size 24. An entry size of 0 uses the font's spacing unscaled.
        if (entry.fontSize != 0 && font.GetFontSize() != 0)
            lineHeight = std::min(entry.fontSize, int32_t(kMostFontSize)) * lineHeight / font.GetFontSize();
    }
    if (entry.pixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5f);

    // Cursors stand at the top of their line, in line order, then left to right. A line ends
    // before the point when its top lies a whole line above it.
    const float target = p.y - lineHeight;
    // Binary search, first by line and then by x. With cursors at x 0, 10, 20 and 30 on one line
    // and the point at 26, the middle is 1 and the split 15, so low becomes 2; there the split is
    // 25, so low becomes 3 and the search ends.
    int32_t low = 0, high = static_cast<int32_t>(cursors.size()) - 1;
    while (low < high)
    {
        const int32_t middle = (low + high) / 2;
        const Vector2f& cursor = cursors[size_t(middle)];
        if (cursor.y < target)
        {
            low = middle + 1;
            continue;
        }
        if (cursor.y > p.y)
        {
            high = middle - 1;
            continue;
        }
        const bool nextOnLine = middle + 1 < static_cast<int32_t>(cursors.size()) && cursors[size_t(middle + 1)].y == cursor.y;
        const bool previousOnLine = middle > 0 && cursors[size_t(middle - 1)].y == cursor.y;
        // The boundary between neighbours is the midpoint of their cursors. At either end of a
        // line the 10000 margin stands in for the missing neighbour, so points beside the line
        // still pick its first or last cursor.
        const float rightSplit = nextOnLine ? (cursor.x + cursors[size_t(middle + 1)].x) / 2 : cursor.x + 10000.0f;
        const float leftSplit = previousOnLine ? (cursor.x + cursors[size_t(middle - 1)].x) / 2 : cursor.x - 10000.0f;
        if (p.x >= rightSplit)
            low = middle + 1;
        else if (p.x < leftSplit)
            high = middle - 1;
        else
            return middle;
    }
    return std::max(low, 0);
}

void CleanupTextMeshCache()
{
    if (s_Entries == nullptr)
        return;
    TextMeshEntryArray& entries = *s_Entries;
    const int32_t frame = CurrentFrame();
    // Walking backwards means an erase shifts only entries already visited.
    for (size_t i = entries.size(); i-- > 0;)
    {
        TextMeshEntry* entry = entries[i];
        // With lifetime 5, an entry last used in frame 10 survives the clean-up in frame 15 and
        // goes in frame 16.
        if (frame - entry->lastUsedFrame <= entry->lifetime)
            continue;
        DeleteObjectWithLabel(entry, kMemNewDelete);
        entries.erase(entries.begin() + i);
    }
}

void ClearTextMeshGeneratorCache()
{
    if (s_Entries == nullptr)
        return;
    TextMeshEntryArray& entries = *s_Entries;
    for (size_t i = entries.size(); i-- > 0;)
        DeleteObjectWithLabel(entries[i], kMemNewDelete);
    // The array itself stays allocated for the next requests; only DestroyTextMeshCache frees it.
    entries.clear();
}

int32_t GetTextMeshCacheEntryCount()
{
    return s_Entries != nullptr ? static_cast<int32_t>(s_Entries->size()) : 0;
}

// There is a single slot: a new hook replaces the previous one, and null removes it.
void SetTextMeshRefreshHook(TextMeshRefreshHook hook, void* userData)
{
    s_RefreshHook = hook;
    s_RefreshHookData = userData;
}

// No text-mesh component class exists, so after the flush only a test hook has anything to
// rebuild.
void RefreshAllTextMeshes()
{
    ClearTextMeshGeneratorCache();
    if (s_RefreshHook != nullptr)
        s_RefreshHook(s_RefreshHookData);
}
}
