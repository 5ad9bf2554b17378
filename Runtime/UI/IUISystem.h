#pragma once

// The UI system as the engine core sees it: installed by the canvas module while it runs.
class IUISystem
{
public:
    IUISystem() = default;
    IUISystem(const IUISystem&) = delete;
    IUISystem& operator=(const IUISystem&) = delete;
    virtual void Hook() {}
    virtual ~IUISystem() {}
};
