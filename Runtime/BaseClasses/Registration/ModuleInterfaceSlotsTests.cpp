/*
 * Checks that a setter's pointer comes back from the matching getter, and that the getters without
 * a setter answer null. The slots are process-wide, so the round-trip helper puts back what it
 * found.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"

namespace
{
// The slots only store pointers, so any address stands in for a module's interface object.
template<class Interface>
Interface* FakeModule(int& storage)
{
    // The address is only compared, never dereferenced, so an int can pose as a class that is
    // merely declared here.
    return reinterpret_cast<Interface*>(&storage);
}

template<class Interface>
void ExpectSlotRoundTrip(Interface* (*get)(), void (*set)(Interface*), const char* name)
{
    // Saved for the restore at the end, which runs even after a failed check because EXPECT does
    // not leave the function.
    Interface* previous = get();
    int storage = 0;
    set(nullptr);
    EXPECT_EQ(get(), nullptr) << name;
    set(FakeModule<Interface>(storage));
    EXPECT_EQ(get(), FakeModule<Interface>(storage)) << name;
    set(nullptr);
    // Shows that a filled slot can be emptied again, as a module does at clean-up.
    EXPECT_EQ(get(), nullptr) << name;
    set(previous);
}
}

TEST(ModuleInterfaceSlots, SlotsWithoutSetterStayNull)
{
    EXPECT_EQ(GetAssetBundleInterface(), nullptr);
    EXPECT_EQ(GetICloth(), nullptr);
    EXPECT_EQ(GetITerrain(), nullptr);
    EXPECT_EQ(GetAltRaycastInterface(), nullptr);
    EXPECT_EQ(GetXRPauseInterface(), nullptr);
    EXPECT_EQ(GetXRPresentInterface(), nullptr);
    EXPECT_EQ(GetXRTimingInterface(), nullptr);
    EXPECT_EQ(GetIUmbra(), nullptr);
    EXPECT_EQ(GetOptionalPhysicsInterface(), nullptr);
    EXPECT_EQ(GetIVRDevice(), nullptr);
}

TEST(ModuleInterfaceSlots, GetterAnswersWhatItsSetterStored)
{
    ExpectSlotRoundTrip(GetIAnimation, SetIAnimation, "IAnimation");
    ExpectSlotRoundTrip(GetIAudio, SetIAudio, "IAudio");
    ExpectSlotRoundTrip(GetIPhysics, SetIPhysics, "IPhysics");
    ExpectSlotRoundTrip(GetIRaycast, SetIRaycast, "IRaycast");
    ExpectSlotRoundTrip(GetIParticleSystem, SetIParticleSystem, "IParticleSystem");
    ExpectSlotRoundTrip(GetIIMGUI, SetIIMGUI, "IIMGUI");
    ExpectSlotRoundTrip(GetIEnlighten, SetIEnlighten, "IEnlighten");
    ExpectSlotRoundTrip(GetITextRendering, SetITextRendering, "ITextRendering");
}
