/*
 * Tracks nested GUI clip areas during one event and turns the innermost one into a mouse position,
 * a visible rectangle and device matrices. Begin stores the absolute mouse positions, and pushes,
 * pops and matrix changes then all end in Apply, which recomputes the derived state from the stack
 * and those stored positions. Since nothing is adjusted incrementally, popping a clip restores its
 * parent's view exactly. On repaint Apply also sets the projection and clip mask, and End hands
 * the event back in absolute coordinates.
 */
#include "Modules/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Camera/RenderLayers/GUIDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
Rectf s_DeviceClipRect(0.0f, 0.0f, 0.0f, 0.0f);

// Rectangles that do not overlap give a zero size, not a negative one: spans 0 to 10 and 20 to 30
// give left 20, right 10 and width 0.
Rectf IntersectRects(const Rectf& a, const Rectf& b)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return Rectf(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
}

// The right and bottom edges are excluded, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool RectContains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

float ColumnLength(const Matrix4x4f& matrix, int column)
{
    const float x = matrix.Get(0, column), y = matrix.Get(1, column), z = matrix.Get(2, column);
    return std::sqrt(x * x + y * y + z * z);
}

// The pixel size of what the GUI draws into: the active render texture, else the display.
Vector2f GetTargetSize(int32_t displayIndex)
{
    // Without a device nothing is drawn: a zero size skips the device set-up.
    if (!IsGfxDevice())
        return Vector2f(0.0f, 0.0f);
    if (RenderTexture* target = RenderTexture::GetActive(0))
        return Vector2f(static_cast<float>(target->GetDataWidth()), static_cast<float>(target->GetDataHeight()));
    if (ScreenManager* screen = GetScreenManager())
    {
        const Rectf display = screen->GetDisplayRect(displayIndex);
        return Vector2f(display.width, display.height);
    }
    return Vector2f(0.0f, 0.0f);
}
}

// The point is taken to lie at z = 0, which is why the matrix's third column is not read.
Vector2f GUIProjectPoint(const Matrix4x4f& m, const Vector2f& point)
{
    const float w = m.Get(3, 0) * point.x + m.Get(3, 1) * point.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    const float x = m.Get(0, 0) * point.x + m.Get(0, 1) * point.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * point.x + m.Get(1, 1) * point.y + m.Get(1, 3);
    return Vector2f(x / w, y / w);
}

// All four corners are needed because a rotation can make any of them the extreme: a 10 x 20
// rectangle turned by 90 degrees has a 20 x 10 box.
Rectf GUIMapRectBounds(const Matrix4x4f& matrix, const Rectf& rect)
{
    const Vector2f corners[4] = {
        GUIProjectPoint(matrix, Vector2f(rect.x, rect.y)),
        GUIProjectPoint(matrix, Vector2f(rect.x + rect.width, rect.y)),
        GUIProjectPoint(matrix, Vector2f(rect.x, rect.y + rect.height)),
        GUIProjectPoint(matrix, Vector2f(rect.x + rect.width, rect.y + rect.height)),
    };
    Vector2f low = corners[0], high = corners[0];
    for (const Vector2f& corner : corners)
    {
        low = Vector2f(std::min(low.x, corner.x), std::min(low.y, corner.y));
        high = Vector2f(std::max(high.x, corner.x), std::max(high.y, corner.y));
    }
    return Rectf(low.x, low.y, high.x - low.x, high.y - low.y);
}

Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // 0.875 is 14/16 and 0.0625 is 1/16. For x = 100 and width 200 the scale is 0.004375 and the
    // offset -0.375, so 100 maps to 0.0625 and 300 to 0.9375.
    const float scaleX = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    const float scaleY = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    return Matrix4x4f(scaleX, 0.0f, 0.0f, 0.0625f - rect.x * scaleX,
                      0.0f, scaleY, 0.0f, 0.0625f - rect.y * scaleY,
                      0.0f, 0.0f, 0.0f, 1.0f,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

void SetGUIDeviceClipRect(const Rectf& rect)
{
    Rectf pixels;
    // The snapped rectangle is stored before the device check, so GetGUIDeviceClipRect is up to
    // date even without a device.
    s_DeviceClipRect = GUIRectToPixelSnapped(rect, pixels);
    if (!IsGfxDevice())
        return;
    static const int32_t matrixIndex = GetBuiltinMatrixIndex("vorel_GUIClipTextureMatrix");
    GetGfxDevice().SetBuiltinMatrix(matrixIndex, MakeGUIClipTextureMatrix(s_DeviceClipRect));
}

const Rectf& GetGUIDeviceClipRect()
{
    return s_DeviceClipRect;
}

GUIClipStack::GUIClipStack(GUIState& owner)
    : m_Owner(owner)
    , m_Clips(kMemEditorGui)
    , m_ParentClips(kMemEditorGui)
{
}

void GUIClipStack::Begin(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    // The event carries a position and a movement, so the previous position is worked out here,
    // before Apply overwrites both with clip-local values.
    m_PreviousAbsoluteMousePosition = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix = m_InverseMatrix = m_CombinedMatrix = m_InverseCombinedMatrix = Matrix4x4f::identity;
    Clear();
    Apply(event);
}

void GUIClipStack::End(InputEvent& event)
{
    // Unbalanced pushes are reported only for events still in play; a used or ignored event may
    // end with clips left on the stack.
    if (!m_Clips.empty() && event.type != kInputEventIgnore && event.type != kInputEventUsed)
        LogFormatted(kLogModeError, 0, __LINE__, "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    m_Clips.clear_dealloc();
    m_Scale = 1.0f;
    // Subtracting the stored positions gives back the delta that Begin received, whatever Apply
    // wrote in between.
    event.delta = Vector2f(m_AbsoluteMousePosition.x - m_PreviousAbsoluteMousePosition.x, m_AbsoluteMousePosition.y - m_PreviousAbsoluteMousePosition.y);
    event.mousePosition = m_AbsoluteMousePosition;
    SetGUIScreenSize(Vector2f(0.0f, 0.0f));
}

// Apply is not called here, so the event and the device keep their last values until the next
// change.
void GUIClipStack::Clear()
{
    m_Clips.clear();
    m_ParentClips.clear();
}

void GUIClipStack::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset)
{
    float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    Vector2f scroll = scrollOffset;
    Vector2f inheritedScroll(0.0f, 0.0f), inheritedRenderOffset(0.0f, 0.0f);
    if (const GUIClip* parent = GetTopClip())
    {
        const Rectf& p = parent->physicalRect;
        // A part cut off at the parent's left or top edge moves into the scroll offset, so the
        // content stays where it was.
        left += p.x + parent->scrollOffset.x;
        // Say the parent starts at 100 with scroll -30 and the new clip asks for x = 10, width 50.
        // Left becomes 80, which is 20 short of the parent, so scroll drops by 20 and left moves
        // to 100. The content origin stays at 100 - 20 = 80, and with right at 130 a width of 30
        // remains.
        if (p.x > left)
        {
            scroll.x += left - p.x;
            left = p.x;
        }
        top += p.y + parent->scrollOffset.y;
        if (p.y > top)
        {
            scroll.y += top - p.y;
            top = p.y;
        }
        bottom = std::min(bottom + p.y + parent->scrollOffset.y, p.y + p.height);
        right = std::min(right + p.x + parent->scrollOffset.x, p.x + p.width);
        // A clip wholly outside its parent would end before it starts; raising right and bottom to
        // left and top makes its size zero. This must follow the adjustment of left and top above.
        right = std::max(left, right);
        bottom = std::max(top, bottom);
        inheritedScroll = parent->globalScrollOffset;
        inheritedRenderOffset = parent->renderOffset;
    }
    const float width = right - left, height = bottom - top;

    GUIClip clip;
    clip.requestedRect = rect;
    if (!resetOffset)
    {
        clip.physicalRect = Rectf(left, top, width, height);
        clip.scrollOffset = scroll;
        clip.renderOffset = Vector2f(inheritedRenderOffset.x + renderOffset.x, inheritedRenderOffset.y + renderOffset.y);
    }
    else
    {
        // The clip starts afresh in the space of the GUI matrix: its translation becomes the
        // scroll offset and the rectangle shrinks by its scale.
        const float scaleX = m_Matrix.Get(0, 0) + 1e-6f;
        // The small addend keeps a zero scale from dividing by zero below.
        const float scaleY = m_Matrix.Get(1, 1) + 1e-6f;
        scroll = Vector2f(m_Matrix.Get(0, 3) / scaleX, m_Matrix.Get(1, 3) / scaleY);
        // The rectangle shrinks about its centre. With scale 2, left 100 and width 200 become left
        // 150 and width 100, both centred on 200; a translation of 40 becomes a scroll of 20. The
        // scrollOffset argument has no effect in this branch.
        clip.physicalRect = Rectf(left + width * (1.0f - 1.0f / scaleX) * 0.5f, top + height * (1.0f - 1.0f / scaleY) * 0.5f,
            width / scaleX, height / scaleY);
        clip.scrollOffset = scroll;
        // Adding the rectangle's own position here cancels it in ApplyToDevice, which subtracts
        // the render offset from that position.
        clip.renderOffset = Vector2f(renderOffset.x + scroll.x + clip.physicalRect.x, renderOffset.y + scroll.y + clip.physicalRect.y);
    }
    clip.globalScrollOffset = Vector2f(inheritedScroll.x + scroll.x, inheritedScroll.y + scroll.y);
    m_Clips.push_back(clip);
    Apply(event);
}

void GUIClipStack::Pop(InputEvent& event)
{
    if (m_Clips.empty())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Invalid GUIClip stack popping");
        return;
    }
    m_Clips.pop_back();
    Apply(event);
}

void GUIClipStack::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // The inverse goes into a local first, so a failed inversion leaves the matrix and its stored
    // inverse still matching.
    Matrix4x4f inverse;
    if (!InvertMatrixGaussJordan(matrix, &inverse))
    {
        LogFormatted(kLogModeError, 0, __LINE__,
            "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Apply(event);
}

Vector2f GUIClipStack::ToLocal(const Vector2f& absolute) const
{
    // The GUI matrix is undone before the clip offset is removed, because physicalRect is measured
    // after that step. With an identity matrix, a clip at 100 and scroll -20, an absolute x of 130
    // becomes 130 - 80 = 50.
    Vector2f local = GUIProjectPoint(m_InverseMatrix, absolute);
    if (const GUIClip* top = GetTopClip())
    {
        local.x -= top->physicalRect.x + top->scrollOffset.x;
        local.y -= top->physicalRect.y + top->scrollOffset.y;
    }
    return local;
}

void GUIClipStack::Apply(InputEvent& event)
{
    const bool hasParent = !m_ParentClips.empty();
    const Matrix4x4f& parentMatrix = hasParent ? m_ParentClips.back().matrix : Matrix4x4f::identity;
    const Rectf& outerRect = hasParent ? m_ParentClips.back().outerRect : kGUIUnclippedRect;
    // The combined matrix and its inverse come first, since the scale, the visible rectangle and
    // the device set-up below all read them.
    MultiplyMatrices4x4(parentMatrix, m_Matrix, &m_CombinedMatrix);
    InvertMatrixGaussJordan(m_CombinedMatrix, &m_InverseCombinedMatrix);
    // The mean of the x and y scales: a matrix scaling by 2 and 4 gives 3.
    m_Scale = (ColumnLength(m_CombinedMatrix, 0) + ColumnLength(m_CombinedMatrix, 1)) * 0.5f;

    // A rotated matrix maps the outer rectangle to the bounding box of its mapped corners.
    const Rectf mappedOuter = GUIMapRectBounds(m_InverseCombinedMatrix, outerRect);
    const GUIClip* top = GetTopClip();
    if (top == nullptr)
        m_VisibleRect = mappedOuter;
    else if (top->physicalRect.width <= 1e-5f || top->physicalRect.height <= 1e-5f || mappedOuter.width <= 1e-5f || mappedOuter.height <= 1e-5f)
        m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    else
    {
        // Both rectangles are moved into the clip's content space before they are intersected. A
        // clip at 100 with scroll -20 and width 30 has its content origin at 80, so it shows
        // content from 20 to 50.
        const Rectf area(-top->scrollOffset.x, -top->scrollOffset.y, top->physicalRect.width, top->physicalRect.height);
        const Rectf outer(mappedOuter.x - (top->physicalRect.x + top->scrollOffset.x), mappedOuter.y - (top->physicalRect.y + top->scrollOffset.y),
            mappedOuter.width, mappedOuter.height);
        m_VisibleRect = IntersectRects(area, outer);
    }

    event.mousePosition = ToLocal(GUIProjectPoint(parentMatrix, m_AbsoluteMousePosition));
    const Vector2f guiMouse = GUIProjectPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    // This test uses the mouse in GUI-matrix space, not the local position, because physicalRect
    // does not include the scroll offset.
    if (top != nullptr)
        m_Owner.m_MouseInClip = RectContains(top->physicalRect, guiMouse);
    else
        m_Owner.m_MouseInClip = RectContains(IntersectRects(m_VisibleRect, kGUIUnclippedRect), guiMouse);
    // A wheel event's delta is left alone, as it is the wheel's amount and not a mouse movement.
    // For other events both end points are converted, so under a scale of 2 a move of 10 becomes
    // 5.
    if (event.type != kInputEventScrollWheel)
    {
        const Vector2f previous = ToLocal(m_PreviousAbsoluteMousePosition);
        event.delta = Vector2f(event.mousePosition.x - previous.x, event.mousePosition.y - previous.y);
    }
    if (event.type == kInputEventRepaint)
        ApplyToDevice(event);
}

void GUIClipStack::ApplyToDevice(const InputEvent& event)
{
    // Without a clip, drawing happens in absolute GUI coordinates: no position to move by.
    Rectf rect = kGUIUnclippedRect;
    Vector2f renderOffset(kGUIUnclippedRect.x, kGUIUnclippedRect.y);
    Vector2f scroll(0.0f, 0.0f);
    if (const GUIClip* top = GetTopClip())
    {
        rect = top->physicalRect;
        renderOffset = top->renderOffset;
        scroll = top->scrollOffset;
    }
    const Vector2f target = GetTargetSize(event.displayIndex);
    // The size is published even when it is zero; the return that follows guards the divisions by
    // it.
    SetGUIScreenSize(target);
    if (target.x <= 0.0f || target.y <= 0.0f)
        return;

    // The projection below spans the clip's size, yet the viewport covers the whole target, so
    // this ratio makes up the difference. Unclipped on an 800-wide target at one pixel per point,
    // it is 40000 / 800 = 50: x = 800 becomes 40000, the right edge of the projection.
    const float scaleX = std::max(rect.width, 0.0f) / target.x;
    const float scaleY = std::max(rect.height, 0.0f) / target.y;
    const Vector2f position = GUIProjectPoint(m_CombinedMatrix, Vector2f(rect.x - renderOffset.x, rect.y - renderOffset.y));
    Matrix4x4f placement(scaleX, 0.0f, 0.0f, scaleX * position.x,
                         0.0f, scaleY, 0.0f, scaleY * position.y,
                         0.0f, 0.0f, 1.0f, 0.0f,
                         0.0f, 0.0f, 0.0f, 1.0f);
    // Points pass through the combined matrix first and are scaled and moved after it. The result
    // overwrites an operand, so MultiplyMatrices4x4 has to allow that, here and for the projection
    // below.
    MultiplyMatrices4x4(placement, m_CombinedMatrix, &placement);

    const Vector2f scrolled = GUIProjectPoint(m_CombinedMatrix, Vector2f(-scroll.x, -scroll.y));
    const float pixelsPerPoint = m_Owner.m_PixelsPerPoint;
    Matrix4x4f projection;
    // The larger y is passed as the bottom edge, which makes y grow downwards as in GUI
    // coordinates.
    projection.SetOrtho(scaleX * scrolled.x, scaleX * scrolled.x + rect.width / pixelsPerPoint,
        scaleY * scrolled.y + rect.height / pixelsPerPoint, scaleY * scrolled.y, -1.0f, 100.0f);
    MultiplyMatrices4x4(projection, placement, &projection);
    Matrix4x4f inverse;
    InvertMatrixGaussJordan(projection, &inverse);
    SetGUIClipMatrices(projection, inverse);

    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The viewport does not cut anything to the clip; that is left to the clip mask set at the
        // end. The view matrix is identity because the projection already holds the whole
        // transform.
        SetGUIViewport(Rectf(0.0f, 0.0f, target.x, target.y));
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
    }
    // The mask takes the visible rectangle in the clip's content space, the same space that the
    // projection maps from.
    SetGUIDeviceClipRect(m_VisibleRect);
}
