#pragma once

#include <cstdint>

// The shell's display functions as the engine calls them. The shell installs them at launch;
// until then there is one display, the main one, and the size functions write nothing. Main
// thread only.
struct DisplayShellCalls
{
    uint64_t (*displayCount)();
    // A screen handle from the display list; unknown handles write nothing.
    void (*displaySize)(const void* screen, int32_t* width, int32_t* height);
    void (*displayRenderingSize)(const void* screen, int32_t* width, int32_t* height);
    void (*startFrameRendering)();
};
void SetDisplayShellCalls(const DisplayShellCalls& calls);

int32_t VorelDisplayCount();
// Whether the engine renders the display itself; true for display 0 only.
bool VorelDisplayIsRenderedByEngine(int32_t displayIndex);
// The display's on-screen and rendering sizes in pixels; asking activates the display (its
// window, view and surface are made on the first question). A null handle writes nothing.
void VorelDisplaySize(const void* screen, int32_t* width, int32_t* height);
void VorelDisplayRenderingSize(const void* screen, int32_t* width, int32_t* height);
// Index of the main display in the display list: always 0.
int32_t VorelMainDisplayIndex();
void VorelStartFrameRendering();
