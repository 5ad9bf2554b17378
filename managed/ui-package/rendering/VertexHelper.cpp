/*
 * Builds UI geometry in eight per-vertex lists and one index list, all borrowed from the list
 * pools by the constructor and handed back by ReleaseStreams. Entry i of each vertex list
 * describes vertex i, so the append methods add to all eight together, and the index list refers
 * to vertices by that position. Geometry comes in vertex by vertex, from a mesh or from UIVertex
 * lists, and goes out through CopyToMesh or as an expanded triangle list. A builder has to be
 * constructed before use and not touched after release; ResetStreams is the way to start over with
 * the same lists.
 */
#include "managed/ui-package/rendering/VertexHelper.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/UiModule.h"

namespace
{
using VorelEngine::Events::ListPool;

// The figures in this text repeat kMaxVertexCount, so the two have to change together.
constexpr const char* kTooManyVertices = "A UI mesh holds at most 64999 vertices; 65000 or more were given.";

// Copies an array onto the end of a stream. A null array adds nothing, which leaves that stream
// shorter than its neighbours if they did receive entries.
template<class T>
void Append(System::Collections::Generic::List<T>* stream, OrvaneArrayOf<T>* values)
{
    if (values == nullptr)
        return;
    for (int64_t i = 0; i < values->Length(); ++i)
        stream->Add(values->Elements()[i]);
}

// Takes the pointer by reference so that the builder's own field becomes null. Once the pool has
// the list it may lend it to someone else, and a kept pointer would then write into another user's
// data.
template<class T>
void GiveBack(System::Collections::Generic::List<T>*& stream)
{
    ListPool<T>::Release(stream);
    stream = nullptr;
}
}

namespace VorelEngine::UI
{
// Both fallbacks are zero until cctor has run, so code that reads them first makes sure the class
// is initialized.
Vector4 VertexHelper::s_FallbackTangent {};
Vector3 VertexHelper::s_FallbackNormal {};

void VertexHelper::cctor()
{
    s_FallbackTangent = { 1.0f, 0.0f, 0.0f, -1.0f };
    s_FallbackNormal = { 0.0f, 0.0f, -1.0f };
}

// Borrows one list per stream, and each must later go back through ReleaseStreams. Allocating the
// object does not do this: until a constructor has run there are no lists to append to.
void VertexHelper::ctor()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<VertexHelper>());
    m_PosStream = ListPool<Vector3>::Get();
    m_ColorStream = ListPool<Color32>::Get();
    m_TexStream0 = ListPool<Vector2>::Get();
    m_TexStream1 = ListPool<Vector2>::Get();
    m_TexStream2 = ListPool<Vector2>::Get();
    m_TexStream3 = ListPool<Vector2>::Get();
    m_NormalStream = ListPool<Vector3>::Get();
    m_TangentStream = ListPool<Vector4>::Get();
    m_IndexStream = ListPool<int32_t>::Get();
}

// Borrows the lists first, then copies the mesh's arrays into them, so later edits to the builder
// do not reach the mesh until CopyToMesh. The vertex streams line up only if the mesh supplies
// every channel at the same length; ReadVertex raises on a stream that is too short.
void VertexHelper::ctor(Mesh* mesh)
{
    ctor();
    if (mesh == nullptr)
        OrvaneRaiseNullReference();
    Append(m_PosStream, mesh->get_vertices());
    Append(m_ColorStream, mesh->get_colors32());
    Append(m_TexStream0, mesh->get_uv());
    Append(m_TexStream1, mesh->get_uv2());
    Append(m_TexStream2, mesh->get_uv3());
    Append(m_TexStream3, mesh->get_uv4());
    Append(m_NormalStream, mesh->get_normals());
    Append(m_TangentStream, mesh->get_tangents());
    // Only sub-mesh 0 is read, matching CopyToMesh, which writes its triangles to sub-mesh 0.
    Append(m_IndexStream, mesh->GetIndices(0));
}

// Each list returns to the pool of its own element type. A new stream needs a line here as well as
// in the constructor and ResetStreams, or its list is never given back or carries old entries into
// the next fill.
void VertexHelper::ReleaseStreams()
{
    GiveBack(m_PosStream);
    GiveBack(m_ColorStream);
    GiveBack(m_TexStream0);
    GiveBack(m_TexStream1);
    GiveBack(m_TexStream2);
    GiveBack(m_TexStream3);
    GiveBack(m_NormalStream);
    GiveBack(m_TangentStream);
    GiveBack(m_IndexStream);
}

// Vertices and indices are emptied together because old indices would point into the new vertices.
// The lists stay borrowed, so appending can go on at once.
void VertexHelper::ResetStreams()
{
    m_PosStream->Clear();
    m_ColorStream->Clear();
    m_TexStream0->Clear();
    m_TexStream1->Clear();
    m_TexStream2->Clear();
    m_TexStream3->Clear();
    m_NormalStream->Clear();
    m_TangentStream->Clear();
    m_IndexStream->Clear();
}

// Gathers entry i of all eight streams into one record. Positions are read first, so an index past
// the last vertex raises before the record is changed.
void VertexHelper::ReadVertex(UIVertex& vertex, int32_t i)
{
    vertex.position = m_PosStream->get_Item(i);
    vertex.color = m_ColorStream->get_Item(i);
    vertex.uv0 = m_TexStream0->get_Item(i);
    vertex.uv1 = m_TexStream1->get_Item(i);
    vertex.uv2 = m_TexStream2->get_Item(i);
    vertex.uv3 = m_TexStream3->get_Item(i);
    vertex.normal = m_NormalStream->get_Item(i);
    vertex.tangent = m_TangentStream->get_Item(i);
}

// Overwrites an existing vertex and cannot add one. Unlike the record form of AppendVertex it
// stores uv2 and uv3 too, so this is how those channels get values other than zero one vertex at a
// time. Triangles that share the vertex all see the change.
void VertexHelper::WriteVertex(UIVertex vertex, int32_t i)
{
    m_PosStream->set_Item(i, vertex.position);
    m_ColorStream->set_Item(i, vertex.color);
    m_TexStream0->set_Item(i, vertex.uv0);
    m_TexStream1->set_Item(i, vertex.uv1);
    m_TexStream2->set_Item(i, vertex.uv2);
    m_TexStream3->set_Item(i, vertex.uv3);
    m_NormalStream->set_Item(i, vertex.normal);
    m_TangentStream->set_Item(i, vertex.tangent);
}

void VertexHelper::CopyToMesh(Mesh* mesh)
{
    mesh->Clear();
    // 64999 vertices pass and 65000 raise. The index count is not limited here.
    if (m_PosStream->get_Count() > kMaxVertexCount)
        OrvaneRaiseArgument(kTooManyVertices);
    mesh->SetVertices(m_PosStream);
    mesh->SetColors(m_ColorStream);
    mesh->SetUVs(0, m_TexStream0);
    mesh->SetUVs(1, m_TexStream1);
    mesh->SetUVs(2, m_TexStream2);
    mesh->SetUVs(3, m_TexStream3);
    mesh->SetNormals(m_NormalStream);
    mesh->SetTangents(m_TangentStream);
    // Triangles follow the vertices because their indices are positions among them.
    mesh->SetTriangles(m_IndexStream, 0);
    mesh->RecalculateBounds();
}

// The other two overloads end up here, which keeps the eight streams equally long. An early exit
// or a skipped Add would shift every later vertex in one stream against the rest.
void VertexHelper::AppendVertex(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    const Vector2 unused { 0.0f, 0.0f };
    m_PosStream->Add(position);
    m_ColorStream->Add(color);
    m_TexStream0->Add(uv0);
    m_TexStream1->Add(uv1);
    m_TexStream2->Add(unused);
    m_TexStream3->Add(unused);
    m_NormalStream->Add(normal);
    m_TangentStream->Add(tangent);
}

// For flat graphics that need no second texture channel: uv1 becomes (0, 0), and the normal and
// tangent come from the class fallbacks.
void VertexHelper::AppendVertex(Vector3 position, Color32 color, Vector2 uv0)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<VertexHelper>());
    AppendVertex(position, color, uv0, Vector2 { 0.0f, 0.0f }, s_FallbackNormal, s_FallbackTangent);
}

// The record's uv2 and uv3 are dropped, not copied; use WriteVertex afterwards to keep them.
void VertexHelper::AppendVertex(UIVertex vertex)
{
    AppendVertex(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent);
}

// Indices are stored unchecked and may name vertices that are not appended yet. The order of the
// three sets the triangle's winding.
void VertexHelper::AppendTriangle(int32_t i0, int32_t i1, int32_t i2)
{
    m_IndexStream->Add(i0);
    m_IndexStream->Add(i1);
    m_IndexStream->Add(i2);
}

void VertexHelper::AppendQuad(UIVertex q0, UIVertex q1, UIVertex q2, UIVertex q3)
{
    // Taken before the appends, since the count moves on with each one. With four vertices already
    // held, start is 4 and the triangles are (4, 5, 6) and (6, 7, 4).
    const int32_t start = get_VertexCount();
    AppendVertex(q0);
    AppendVertex(q1);
    AppendVertex(q2);
    AppendVertex(q3);
    // The two triangles share the diagonal between the first and third corners, so the corners
    // must be passed in order around the outline.
    AppendTriangle(start, start + 1, start + 2);
    AppendTriangle(start + 2, start + 3, start);
}

// The two lists are handled independently, so either can be given alone. As indices are added
// without an offset, they must already count from the start of the vertex streams; call
// ResetStreams first if the old triangles should go.
void VertexHelper::LoadStreams(List<UIVertex>* vertices, List<int32_t>* indices)
{
    if (vertices != nullptr)
        CanvasRenderer::SplitUIVertexStreams(vertices, m_PosStream, m_ColorStream, m_TexStream0, m_TexStream1, m_TexStream2, m_TexStream3,
            m_NormalStream, m_TangentStream);
    if (indices == nullptr)
        return;
    for (int32_t i = 0; i < indices->get_Count(); ++i)
        m_IndexStream->Add(indices->get_Item(i));
}

void VertexHelper::LoadTriangleList(List<UIVertex>* vertices)
{
    if (vertices == nullptr)
        return;
    // Passing the index stream as well selects the form that also writes indices: six vertices
    // give 0, 1, 2, 3, 4, 5.
    CanvasRenderer::SplitUIVertexStreams(vertices, m_PosStream, m_ColorStream, m_TexStream0, m_TexStream1, m_TexStream2, m_TexStream3,
        m_NormalStream, m_TangentStream, m_IndexStream);
}

// Undoes vertex sharing so that an effect can treat each triangle alone: a quad's 4 vertices and 6
// indices become 6 vertices. The result has the layout LoadTriangleList takes back.
void VertexHelper::ExpandToTriangleList(List<UIVertex>* output)
{
    if (output == nullptr)
        return;
    CanvasRenderer::CreateUIVertexStream(output, m_PosStream, m_ColorStream, m_TexStream0, m_TexStream1, m_TexStream2, m_TexStream3,
        m_NormalStream, m_TangentStream, m_IndexStream);
}
}

namespace
{
using VorelEngine::Color32;
using VorelEngine::UIVertex;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::Vector4;
using VorelEngine::UI::VertexHelper;
using AppendFull = void (VertexHelper::*)(Vector3, Color32, Vector2, Vector2, Vector3, Vector4);
using AppendShort = void (VertexHelper::*)(Vector3, Color32, Vector2);
using AppendRecord = void (VertexHelper::*)(UIVertex);
using MakeEmpty = void (VertexHelper::*)();
using MakeFromMesh = void (VertexHelper::*)(VorelEngine::Mesh*);
}

// Describes the builder to the managed runtime. Overloaded members share one managed name and are
// told apart by signature, which is why their pointers are cast to the aliases above: a bare
// member name would be ambiguous in C++.
ORVANE_CLASS(VertexHelper, "VorelEngine.UI", "VertexHelper", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_INTERFACE(System::IDisposable);
    ORVANE_FIELD(m_PosStream, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ColorStream, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TexStream0, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TexStream1, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TexStream2, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TexStream3, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_NormalStream, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TangentStream, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_IndexStream, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_FallbackTangent, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_FallbackNormal, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&VertexHelper::cctor);
    ORVANE_METHOD(".ctor", static_cast<MakeEmpty>(&VertexHelper::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", static_cast<MakeFromMesh>(&VertexHelper::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &VertexHelper::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReleaseStreams", &VertexHelper::ReleaseStreams, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetStreams", &VertexHelper::ResetStreams, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_VertexCount", &VertexHelper::get_VertexCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IndexCount", &VertexHelper::get_IndexCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadVertex", &VertexHelper::ReadVertex, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteVertex", &VertexHelper::WriteVertex, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CopyToMesh", &VertexHelper::CopyToMesh, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendVertex", static_cast<AppendFull>(&VertexHelper::AppendVertex), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendVertex", static_cast<AppendShort>(&VertexHelper::AppendVertex), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendVertex", static_cast<AppendRecord>(&VertexHelper::AppendVertex), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendTriangle", &VertexHelper::AppendTriangle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendQuad", &VertexHelper::AppendQuad, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadStreams", &VertexHelper::LoadStreams, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadTriangleList", &VertexHelper::LoadTriangleList, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ExpandToTriangleList", &VertexHelper::ExpandToTriangleList, kOrvaneInstance, kOrvaneNotVirtual);
}
