#include "Modules/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{

void DeleteWindow(GUIWindowRecord* window)
{
    if (window != nullptr)
        DeleteObjectWithLabel(window, kMemEditorGui);
}

// The GUI state a window is declared or drawn in.
struct SavedGUIState
{
    explicit SavedGUIState(GUIState& state)
        : matrix(state.GetClipStack().GetMatrix()), color(state.m_Color), backgroundColor(state.m_BackgroundColor),
        contentColor(state.m_ContentColor), enabled(state.m_Enabled)
    {
    }

    void Restore(GUIState& state) const
    {
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
        state.GetClipStack().SetMatrix(state.GetEvent(), matrix);
    }

    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

bool WindowContainsMouse(const GUIWindowRecord& window, const Vector2f& mouse)
{
    Matrix4x4f inverse;
    if (!InvertMatrixGaussJordan(window.matrix, &inverse))
        return false;
    return GUIRectContains(window.rect, GUIProjectPoint(inverse, mouse));
}

GUIWindowRecord* WindowUnderMouse(GUIWindowList& list, const Vector2f& mouse)
{
    if (list.modal != nullptr && WindowContainsMouse(*list.modal, mouse))
        return list.modal;
    for (GUIWindowRecord* window : list.windows)
    {
        if (WindowContainsMouse(*window, mouse))
            return window;
    }
    return nullptr;
}

GUIWindowRecord* ModalOr(GUIWindowList& list, GUIWindowRecord* other)
{
    return list.modal != nullptr ? list.modal : other;
}

// The window the current event goes to; may be null.
GUIWindowRecord* WindowForEvent(GUIState& state, GUIWindowList& list)
{
    const InputEvent& event = state.GetEvent();
    GUIGlobalState& global = *state.m_GlobalState;
    switch (event.type)
    {
        case kInputEventMouseDown:
        {
            list.focusedWindow = -1;
            GUIWindowRecord* found = ModalOr(list, WindowUnderMouse(list, event.mousePosition));
            if (found != nullptr)
            {
                found->depth = -1;
                list.focusedWindow = found->id;
                list.Sort();
            }
            return found;
        }
        case kInputEventMouseUp:
        case kInputEventMouseMove:
        case kInputEventMouseDrag:
            if (list.modal != nullptr)
                return list.modal;
            return global.hotControl == 0 ? WindowUnderMouse(list, event.mousePosition) : list.Find(list.focusedWindow);
        case kInputEventScrollWheel:
        case kInputEventDragUpdated:
        case kInputEventDragPerform:
        case kInputEventDragExited:
            return ModalOr(list, WindowUnderMouse(list, event.mousePosition));
        case kInputEventRepaint:
            global.hoverAllowed = WindowUnderMouse(list, event.mousePosition) == nullptr ? 1 : 0;
            return nullptr;
        case kInputEventLayout:
            for (GUIWindowRecord* window : list.windows)
                window->usedThisFrame = 0;
            return nullptr;
        default:
            return ModalOr(list, list.Find(list.focusedWindow));
    }
}

// While a modal window exists, input meant for other windows or the users is ignored.
void BlockInputBehindModal(GUIState& state, const GUIWindowList& list, const GUIWindowRecord* found)
{
    if (list.modal == nullptr || found == list.modal)
        return;
    InputEvent& event = state.GetEvent();
    const bool noHot = state.m_GlobalState->hotControl == 0;
    switch (event.type)
    {
        case kInputEventMouseDown:
        case kInputEventScrollWheel:
            event.type = kInputEventIgnore;
            break;
        case kInputEventMouseUp:
        case kInputEventMouseMove:
        case kInputEventMouseDrag:
            if (noHot)
                event.type = kInputEventIgnore;
            break;
        default:
            break;
    }
}

void ProcessWindow(GUIState& state, GUIWindowList& list, GUIWindowRecord& window)
{
    const SavedGUIState saved(state);
    InputEvent& event = state.GetEvent();
    state.m_Color = window.color;
    state.m_BackgroundColor = window.backgroundColor;
    state.m_ContentColor = window.contentColor;
    state.m_Enabled = window.enabled;
    state.GetClipStack().SetMatrix(event, window.matrix);
    GUIWindowRecord* previousWindow = list.processing;
    list.processing = &window;
    if (event.type == kInputEventRepaint && GUIRectContains(window.rect, event.mousePosition))
        state.m_MouseOverGUI = 1;

    state.GetClipStack().Push(event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    BehaviourGUIState* previousBehaviour = state.m_BehaviourGUIState;
    state.m_BehaviourGUIState = &window.behaviourState;
    window.behaviourState.Begin();
    ScriptingExceptionPtr exception = nullptr;
    InvokeGUICallWindowDelegate(GetScriptingGCHandleTarget(window.delegate), window.id, window.ownerInstanceID,
        GetScriptingGCHandleTarget(window.skin), window.forceRect, window.rect.width, window.rect.height,
        GetScriptingGCHandleTarget(window.style), &exception);
    if (exception != nullptr && !InvokeGUIUtilityEndGUIFromException(exception))
        LogScriptingException(exception, window.ownerInstanceID);
    state.m_BehaviourGUIState = previousBehaviour;
    state.GetClipStack().Pop(event);

    list.processing = previousWindow;
    saved.Restore(state);
}

void ProcessIfDelegate(GUIState& state, GUIWindowList& list, GUIWindowRecord* window)
{
    if (window != nullptr && window->delegate.handle != -1)
        ProcessWindow(state, list, *window);
}

void DeleteUnusedWindows(GUIWindowList& list)
{
    GUIWindowRecord** kept = std::remove_if(list.windows.begin(), list.windows.end(), [](GUIWindowRecord* window) {
        if (window->usedThisFrame)
            return false;
        DeleteWindow(window);
        return true;
    });
    list.windows.resize_uninitialized(static_cast<size_t>(kept - list.windows.begin()));
    if (list.modal != nullptr && !list.modal->usedThisFrame)
    {
        DeleteWindow(list.modal);
        list.modal = nullptr;
    }
    if (list.Find(list.focusedWindow) == nullptr)
        list.focusedWindow = -1;
}
}

void GUIWindowRecord::ReleaseHandles()
{
    GCHandle::Release(delegate);
    GCHandle::Release(skin);
    GCHandle::Release(style);
}

GUIWindowList::~GUIWindowList()
{
    for (GUIWindowRecord* window : windows)
        DeleteWindow(window);
    DeleteWindow(modal);
}

GUIWindowRecord* GUIWindowList::Find(int32_t id)
{
    if (modal != nullptr && modal->id == id)
        return modal;
    for (GUIWindowRecord* window : windows)
    {
        if (window->id == id)
            return window;
    }
    return nullptr;
}

void GUIWindowList::Sort()
{
    std::stable_sort(windows.begin(), windows.end(), [](const GUIWindowRecord* a, const GUIWindowRecord* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = static_cast<int32_t>(i);
    dirty = false;
}

void KeyboardFocusState::SwapIn(GUIState& state)
{
    state.m_KeyboardControl = keyboardControl == -1 ? 0 : keyboardControl;
    state.m_ShowKeyboardFocus = showKeyboardFocus;
    state.m_Windows = &windows;
    savedStateNames.swap(state.m_NamedControls);
    state.m_NamedControls.swap(namedControls);
    state.m_PixelsPerPoint = 1.0f;
}

void KeyboardFocusState::SwapOut(GUIState& state)
{
    keyboardControl = state.m_KeyboardControl;
    showKeyboardFocus = state.m_ShowKeyboardFocus;
    namedControls.swap(state.m_NamedControls);
    state.m_NamedControls.swap(savedStateNames);
    savedStateNames.clear();
    for (GUIWindowRecord* window : windows.windows)
        window->ReleaseHandles();
    if (windows.modal != nullptr)
        windows.modal->ReleaseHandles();
    if (state.m_Windows == &windows)
        state.m_Windows = nullptr;
}

void BeginWindows(GUIState& state, bool resetClip)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    if (resetClip)
        state.GetClipStack().Begin(event);
    const SavedGUIState saved(state);
    if (list->dirty)
        list->Sort();
    GUIWindowRecord* found = WindowForEvent(state, *list);
    ProcessIfDelegate(state, *list, found);
    BlockInputBehindModal(state, *list, found);
    saved.Restore(state);
    if (resetClip)
        state.GetClipStack().End(event);
}

void EndWindows(GUIState& state, bool allowHover)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    GUIGlobalState& global = *state.m_GlobalState;
    if (event.type == kInputEventRepaint)
    {
        GUIWindowRecord* under = list->modal == nullptr ? WindowUnderMouse(*list, event.mousePosition) : nullptr;
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            global.hoverAllowed = list->windows[i] == under ? 1 : 0;
            ProcessWindow(state, *list, *list->windows[i]);
        }
        global.hoverAllowed = allowHover || list->modal == nullptr ? 1 : 0;
    }
    else if (event.type == kInputEventLayout)
    {
        DeleteUnusedWindows(*list);
        if (list->dirty)
            list->Sort();
        ProcessIfDelegate(state, *list, list->modal);
        for (size_t i = 0; i < list->windows.size(); ++i)
            ProcessWindow(state, *list, *list->windows[i]);
    }
}

void RepaintModalWindow(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr || list->modal == nullptr)
        return;
    state.m_GlobalState->hoverAllowed = 1;
    ProcessWindow(state, *list, *list->modal);
}

Rectf GetWindowRect(GUIState& state, int32_t id)
{
    GUIWindowRecord* window = state.m_Windows != nullptr ? state.m_Windows->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindowRecord* window = state.m_Windows != nullptr ? state.m_Windows->Find(id) : nullptr;
    if (window == nullptr)
        return;
    if (window->rect.x == rect.x && window->rect.y == rect.y && window->rect.width == rect.width && window->rect.height == rect.height)
        return;
    window->rect = rect;
    window->moved = 1;
}
