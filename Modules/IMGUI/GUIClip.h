#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"

struct InputEvent;
class GUIState;

// One pushed clip area of the immediate-mode GUI.
struct GUIClip
{
    Rectf physicalRect;          // the visible part, in absolute GUI coordinates
    Rectf requestedRect;         // as pushed
    Vector2f scrollOffset;       // content offset inside the clip
    Vector2f globalScrollOffset; // the parent's global scroll offset + this scroll offset
    Vector2f renderOffset;       // the parent's render offset + this render offset
};

// A matrix and outer rectangle a nested GUI container clips against.
struct GUIParentClip
{
    Matrix4x4f matrix;
    Rectf outerRect;
};

// What is visible where, during one GUI event: the stack of clips with the GUI matrix. Every
// change re-applies the top clip: the event's mouse position moves into the clip's space and, on
// repaint, the device gets the clip's projection and the clip-mask matrix. Main thread only.
class GUIClipStack
{
public:
    // The clip stack of a GUI state, which supplies the mouse-in-clip flag and pixel scale.
    explicit GUIClipStack(GUIState& owner);

    // Starts an event: remembers its absolute mouse positions, identity matrices, no clips.
    void Begin(InputEvent& event);
    // Ends an event: reports unbalanced pushes, empties the stack and gives the event back its
    // absolute mouse position and delta.
    void End(InputEvent& event);
    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    // A matrix that cannot be inverted is refused with an error; the old one stays.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    // Re-applies the top clip for the event.
    void Apply(InputEvent& event);

    // An absolute GUI point in the space of the top clip.
    Vector2f ToLocal(const Vector2f& absolute) const;
    // In the space of the top clip; zero when nothing is visible.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    // Null when the stack is empty.
    const GUIClip* GetTopClip() const { return m_Clips.empty() ? nullptr : &m_Clips.back(); }
    int32_t GetClipCount() const { return static_cast<int32_t>(m_Clips.size()); }
    float GetScale() const { return m_Scale; }
    // Empties both stacks without any check (after an exception in a GUI call).
    void Clear();

private:
    void ApplyToDevice(const InputEvent& event);

    GUIState& m_Owner;
    dynamic_array<GUIClip> m_Clips;
    dynamic_array<GUIParentClip> m_ParentClips;
    Matrix4x4f m_Matrix = Matrix4x4f::identity;           // GUI.matrix
    Matrix4x4f m_InverseMatrix = Matrix4x4f::identity;
    Matrix4x4f m_CombinedMatrix = Matrix4x4f::identity;   // parent matrix x GUI.matrix
    Matrix4x4f m_InverseCombinedMatrix = Matrix4x4f::identity;
    Vector2f m_AbsoluteMousePosition = Vector2f(0.0f, 0.0f);
    Vector2f m_PreviousAbsoluteMousePosition = Vector2f(0.0f, 0.0f);
    Rectf m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float m_Scale = 1.0f;
};

// The area outside every clip.
inline constexpr Rectf kGUIUnclippedRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);

// Maps a point through a matrix with perspective divide; (0, 0) when |w| is at most 1e-7.
Vector2f GUIProjectPoint(const Matrix4x4f& matrix, const Vector2f& point);
// The bounding box of the rectangle's four corners mapped through the matrix.
Rectf GUIMapRectBounds(const Matrix4x4f& matrix, const Rectf& rect);

// Snaps the rectangle to whole pixels, keeps it as the current GUI clip rectangle and gives
// the device the matrix that maps it onto the inner 14 texels of the 16 x 16 clip mask.
void SetGUIDeviceClipRect(const Rectf& rect);
const Rectf& GetGUIDeviceClipRect();
// The clip-mask matrix of a rectangle: its corners map to 0.0625 and 0.9375, z always to 1.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect);
