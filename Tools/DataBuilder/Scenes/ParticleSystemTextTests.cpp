/*
 * Tests particles blocks through the whole scene-text reader: each test writes a small description
 * to a temporary folder, has it read, and then inspects either the objects made or the error text.
 * Two materials are put before each text, so a block's opening line is normally the third line of
 * the file, and the expected error positions count from there. Reading replaces the previous
 * read's objects, so pointers taken from one read must not be used after the next. Accepted blocks
 * are checked field by field, refused ones by their position and part of their cause.
 */
#include "Tools/DataBuilder/Scenes/ParticleSystemText.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"

namespace
{
const char kMaterials[] = "material Glow Particles/Unlit 1 1 1 1\nmaterial Trail Particles/Unlit 1 0.5 0 1\n";

// Particles blocks read as the scene descriptions' lines are, through the scene-text reader.
class ParticleSystemTextTest : public ::testing::Test
{
protected:
    // Destroys what the last read made; objects of earlier reads in the same test are already
    // gone, since each read destroys its predecessor's.
    void TearDown() override { DestroySceneTextObjects(m_Objects.made); }

    // Starts over on each call, so a loop can read one text after another within a test. The
    // result is the reader's own, and on false the tests look for the cause in m_Error.
    bool Read(const std::string& text)
    {
        // Must come before m_Objects is reset: the reset drops the list of made objects, and
        // nothing would be left to destroy them by.
        DestroySceneTextObjects(m_Objects.made);
        m_Objects = SceneTextObjects();
        m_References.shaders = { { "Particles/Unlit", 20006 } };
        // The same path is used later to look up the expected instance id of a primitive mesh, so
        // both sides must name the same binding.
        m_References.defaultResourcesPath = kBuiltinResourcesBindingPath;
        SceneTextFile file;
        file.levelPath = m_Folder.Child("level0");
        file.sharedAssetsPath = m_Folder.Child("sharedassets0.assets");
        return ReadSceneText(m_Folder.WriteFile("Scene.txt", kMaterials + text), m_References, file, m_Objects, m_Error);
    }

    // Null both when the level holds no such object and when it holds several, so a test's check
    // against null also proves that exactly one was made. Objects of classes derived from T count
    // too.
    template<class T>
    T* Only() const
    {
        T* found = nullptr;
        int count = 0;
        for (const DataFolderObject& entry : m_Objects.level)
        {
            // The type check is what makes the static_cast below valid, as the level's entries are
            // of mixed classes.
            if (entry.object->IsDerivedFrom(&T::s_TypeRecord))
            {
                found = static_cast<T*>(entry.object);
                ++count;
            }
        }
        return count == 1 ? found : nullptr;
    }

    // The first material of the name in the level, or null; callers that use the result directly
    // rely on the name being in kMaterials or the text.
    Material* MaterialNamed(const char* name) const
    {
        for (const DataFolderObject& entry : m_Objects.level)
        {
            // One side is made a std::string so that the characters are compared, not the two
            // pointers.
            if (entry.object->IsDerivedFrom(&Material::s_TypeRecord) && std::string(entry.object->GetName()) == name)
                return static_cast<Material*>(entry.object);
        }
        return nullptr;
    }

    // Holds the description and is the parent of the level and shared assets paths. Each read
    // writes the same Scene.txt, which is why errors always begin with that name.
    TemporaryFolder m_Folder;
    SceneTextReferences m_References;
    SceneTextObjects m_Objects;
    std::string m_Error;
};
}

// One block that uses nearly every kind of value, checked module by module. Its main settings are
// spread over three lines, so later lines must add to earlier ones and not reset them. ASSERT is
// used where a later check would dereference or index what it guards.
TEST_F(ParticleSystemTextTest, ABlockWritesTheSystemAndRendererWithTheModulesItNames)
{
    ASSERT_TRUE(Read("empty Lantern position 1 2 3\n"
                     "particles Flame parent Lantern position 0 0.5 0\n"
                     "main lengthInSec 2 looping 1 playOnAwake 0 moveWithTransform world startLifetime between 0.5 1 startSpeed 0.4\n"
                     "main autoRandomSeed 0 randomSeed 9041\n"
                     "main startSize 0.2 startColor 1 0.6 0.2 1 gravityModifier -0.1 maxNumParticles 80\n"
                     "emission rateOverTime 12 burst 0 20 1 0.01 burst 1 5 0 0.5\n"
                     "shape type cone angle 12 radius 0.05 m_Rotation -90 0 0\n"
                     "color gradient 0:1:0.9:0.4:1 0.6:1:0.4:0.1:0.8 1:0.5:0.1:0:0\n"
                     "size curve 0:1 1:0.2\n"
                     "velocity y 0:0 1:1 inWorldSpace 1\n"
                     "noise strength 0.3 frequency 1.5 octaves 2\n"
                     "force x 0.5\n"
                     "texturesheet tilesX 2 tilesY 2 cycles 2\n"
                     "trails ratio 0.5 lifetime 0.3 widthOverTrail 0:1 1:0 mode ribbon\n"
                     "renderer Glow trailMaterial Trail m_RenderMode stretch m_LengthScale 3 m_MaxParticleSize 0.2\n"
                     "end\n"))
        << m_Error;
    ParticleSystem* system = Only<ParticleSystem>();
    ParticleSystemRenderer* renderer = Only<ParticleSystemRenderer>();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(renderer, nullptr);
    const GameObject& flame = system->GetGameObject();
    EXPECT_STREQ(flame.GetName(), "Flame");
    EXPECT_EQ(&renderer->GetGameObject(), &flame);
    EXPECT_TRUE(flame.IsSelfActive());
    EXPECT_EQ(flame.QueryTransform()->m_LocalPosition.y, 0.5f);
    EXPECT_STREQ(flame.QueryTransform()->GetParent()->GetGameObject().GetName(), "Lantern");

    const ParticleSystemMainSettings& main = system->GetMainSettings();
    EXPECT_EQ(main.lengthInSec, 2.0f);
    EXPECT_TRUE(main.looping);
    EXPECT_FALSE(main.playOnAwake);
    EXPECT_EQ(main.moveWithTransform, kSimulationSpaceWorld);
    EXPECT_FALSE(main.autoRandomSeed);
    EXPECT_EQ(main.randomSeed, 9041u);
    ParticleSystemModules& modules = system->GetModules();
    // "between 0.5 1" gives two constants: the lower goes to minScalar and the upper to scalar,
    // the field that also holds a single constant such as startSize 0.2.
    EXPECT_EQ(modules.initial.startLifetime.GetMode(), kMinMaxCurveTwoScalars);
    EXPECT_EQ(modules.initial.startLifetime.minScalar, 0.5f);
    EXPECT_EQ(modules.initial.startLifetime.scalar, 1.0f);
    EXPECT_EQ(modules.initial.startSize.scalar, 0.2f);
    EXPECT_EQ(modules.initial.startColor.maxColor.g, 0.6f);
    EXPECT_EQ(modules.initial.gravityModifier.scalar, -0.1f);
    EXPECT_EQ(modules.initial.maxNumParticles, 80);

    EXPECT_TRUE(modules.emission.enabled);
    EXPECT_EQ(modules.emission.rateOverTime.scalar, 12.0f);
    // Each burst is TIME COUNT CYCLES INTERVAL, so "burst 0 20 1 0.01" is 20 particles at time 0
    // in one cycle. The count is asserted before the entries are indexed.
    ASSERT_EQ(modules.emission.m_BurstCount, 2);
    EXPECT_EQ(modules.emission.bursts[0].countCurve.scalar, 20.0f);
    EXPECT_EQ(modules.emission.bursts[1].time, 1.0f);
    // Zero cycles are accepted and stored as they stand; only values below 0 are refused.
    EXPECT_EQ(modules.emission.bursts[1].cycleCount, 0);

    EXPECT_TRUE(modules.shape.enabled);
    EXPECT_EQ(modules.shape.type, kShapeCone);
    EXPECT_EQ(modules.shape.angle, 12.0f);
    EXPECT_EQ(modules.shape.radius.value, 0.05f);
    EXPECT_EQ(modules.shape.m_Rotation.x, -90.0f);

    ASSERT_TRUE(modules.color.enabled);
    ASSERT_EQ(modules.color.gradient.minMaxState, kMinMaxGradientSingleGradient);
    // A gradient key is written time:r:g:b:a, and each one yields both a colour key and an alpha
    // key, so three written keys give three of each. The second, 0.6:1:0.4:0.1:0.8, therefore
    // leaves 0.8 as the alpha of m_Keys[1].
    const Gradient& gradient = modules.color.gradient.GetMaxGradient();
    EXPECT_EQ(gradient.m_NumColorKeys, 3);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 3);
    EXPECT_EQ(gradient.m_AlphaTimes[2], kGradientKeyTimeEnd);
    EXPECT_EQ(gradient.m_Keys[1].a, 0.8f);

    ASSERT_TRUE(modules.size.enabled);
    ASSERT_EQ(modules.size.x.GetMode(), kMinMaxCurveSingleCurve);
    // Halfway between the keys 0:1 and 1:0.2 a straight line gives 1 + (0.2 - 1) * 0.5 = 0.6. The
    // tolerance allows for rounding in the evaluation.
    EXPECT_NEAR(modules.size.x.GetMaxCurve().Evaluate(0.5f), 0.6f, 1e-4f);
    EXPECT_TRUE(modules.size.x.IsOptimized());

    EXPECT_TRUE(modules.velocity.enabled);
    EXPECT_TRUE(modules.velocity.inWorldSpace);
    // A quarter of the way tells a straight line from an eased one, which the midpoint cannot:
    // between 0:0 and 1:1 a line gives 0.25, while flat tangents at both ends would give about
    // 0.156.
    EXPECT_NEAR(modules.velocity.y.GetMaxCurve().Evaluate(0.25f), 0.25f, 1e-4f);
    EXPECT_TRUE(modules.noise.enabled);
    EXPECT_EQ(modules.noise.octaves, 2);
    EXPECT_EQ(modules.noise.frequency, 1.5f);
    EXPECT_TRUE(modules.force.enabled);
    EXPECT_EQ(modules.force.x.scalar, 0.5f);
    EXPECT_TRUE(modules.uv.enabled);
    EXPECT_EQ(modules.uv.tilesX, 2);
    EXPECT_EQ(modules.uv.cycles, 2.0f);
    EXPECT_TRUE(modules.trail.enabled);
    EXPECT_EQ(modules.trail.mode, 1);
    EXPECT_EQ(modules.trail.ratio, 0.5f);
    // Modules no line names stay off.
    EXPECT_FALSE(modules.collision.enabled);
    EXPECT_FALSE(modules.rotation.enabled);

    EXPECT_EQ(renderer->m_RenderMode, kParticleRenderStretch);
    EXPECT_EQ(renderer->m_LengthScale, 3.0f);
    // Slot 0 holds the material the renderer line opens with and slot 1 the trailMaterial, so the
    // order matters as well as the count.
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterialID(0), MaterialNamed("Glow")->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialID(1), MaterialNamed("Trail")->GetInstanceID());
}

// A system the story emits from on its own: no rate unless a line gives one, and the mesh of
// mesh rendering; a module line with "enabled 0" leaves the module off.
TEST_F(ParticleSystemTextTest, ASystemWithoutRateEmitsOnlyWhenToldAndMeshRenderingKeepsItsMesh)
{
    // The object line after the end shows that the block has closed and that ordinary lines are
    // read again.
    ASSERT_TRUE(Read("particles Sparks\n"
                     "main playOnAwake 0\n"
                     "shape type sphere radius 0.2 enabled 0\n"
                     "renderer Glow m_RenderMode mesh m_Mesh Cube.fbx\n"
                     "end\n"
                     "object After Cube.fbx Glow\n"))
        << m_Error;
    ParticleSystem* system = Only<ParticleSystem>();
    ParticleSystemRenderer* renderer = Only<ParticleSystemRenderer>();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(system->GetModules().emission.rateOverTime.scalar, 0.0f);
    EXPECT_EQ(system->GetModules().emission.m_BurstCount, 0);
    // "enabled 0" stands last on its line and wins over the line's own switching on, yet the
    // values before it are still stored, as the type below shows.
    EXPECT_FALSE(system->GetModules().shape.enabled);
    EXPECT_EQ(system->GetModules().shape.type, kShapeSphere);
    EXPECT_EQ(renderer->m_RenderMode, kParticleRenderMesh);
    EXPECT_EQ(renderer->m_Meshes[0].GetInstanceID(),
        GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, FindPrimitiveMeshID("Cube.fbx")));
}

// A burst's cycles are stored as a whole number: the largest a cycle count holds is kept, and one
// past it, a negative, NaN, the infinities and 1e300 are refused at the line.
TEST_F(ParticleSystemTextTest, BurstCyclesPastTheirWholeNumberAreRefused)
{
    // Since a stored count cannot be negative, -1 can mark refusal, and "stored >= 0" doubles as
    // the expected result of the read. Floats just below 2^31 are 128 apart, so the largest is
    // 2147483648 - 128 = 2147483520.
    const struct
    {
        const char* cycles;
        int32_t stored;  // -1: refused
    } cases[] = {
        { "2147483520", 2147483520 },  // the largest float below 2^31
        { "2147483648", -1 }, { "1e30", -1 }, { "-1", -1 }, { "nan", -1 }, { "inf", -1 }, { "-inf", -1 }, { "1e300", -1 },
    };
    for (const auto& c : cases)
    {
        // The cycles are the third of the burst's four values; the 0 after them is the interval.
        // The emission line is the fourth of the file, where a refusal must be reported.
        const bool read = Read(std::string("particles P\nemission burst 0 1 ") + c.cycles + " 0\nrenderer Glow\nend\n");
        ASSERT_EQ(read, c.stored >= 0) << c.cycles << ": " << m_Error;
        if (!read)
        {
            EXPECT_NE(m_Error.find("Scene.txt:4: a burst takes TIME COUNT CYCLES INTERVAL, its count and cycles not below 0 and its cycles within int range"),
                std::string::npos) << c.cycles << ": " << m_Error;
            continue;
        }
        ParticleSystem* system = Only<ParticleSystem>();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetModules().emission.bursts[0].cycleCount, c.stored);
    }
}

// Each text holds one mistake. Mistakes within a line are reported at that line; what can only be
// known once the block is complete, such as a missing renderer line or trailMaterial, is reported
// at the end line; and a block without an end is reported at its opening line.
TEST_F(ParticleSystemTextTest, MalformedLinesUnknownFieldsAndKeysOutOfOrderAreRefusedAtTheirLine)
{
    struct Case
    {
        const char* text;
        int line;  // after the two material lines
        const char* cause;
    };
    // Edges worth keeping: two gradient keys both at 0.5 count as out of order, so times must
    // strictly rise; and nine bursts are given, one past the limit of 8.
    const Case cases[] = {
        { "particles\n", 3, "takes its NAME" },
        { "particles P colour 1\n", 3, "cannot read" },
        { "particles P\nmain startLifeSpan 2\nrenderer Glow\nend\n", 4, "the main settings has no field startLifeSpan" },
        { "particles P\nshape type cone wobble 2\nrenderer Glow\nend\n", 4, "the shape module has no field wobble" },
        { "particles P\nrenderer Glow m_Trail 1\nend\n", 4, "the particle renderer has no field m_Trail" },
        { "particles P\nsize curve 0:1 0.8:0.5 0.4:0.2\nrenderer Glow\nend\n", 4, "keys out of order" },
        { "particles P\ncolor gradient 0.5:1:1:1:1 0.5:0:0:0:1\nrenderer Glow\nend\n", 4, "keys out of order" },
        { "particles P\nsize curve 0:1 1.5:0\nrenderer Glow\nend\n", 4, "runs from 0 to 1" },
        { "particles P\nsize curve 0:1:2\nrenderer Glow\nend\n", 4, "numbers apart by colons" },
        { "particles P\nsize curve\nrenderer Glow\nend\n", 4, "curve: a curve value takes V" },
        { "particles P\nmain startSpeed fast\nrenderer Glow\nend\n", 4, "startSpeed: a curve value" },
        { "particles P\nmain looping yes\nrenderer Glow\nend\n", 4, "looping takes 0, 1" },
        { "particles P\nmain startColor 1 1 1\nrenderer Glow\nend\n", 4, "startColor: a colour value" },
        { "particles P\nemission burst 0 10\nrenderer Glow\nend\n", 4, "a burst takes TIME COUNT CYCLES INTERVAL" },
        { "particles P\nemission burst 0 1 1 1 burst 0 1 1 1 burst 0 1 1 1 burst 0 1 1 1 burst 0 1 1 1 burst 0 1 1 1 burst 0 1 1 1 burst 0 1 1 1 "
          "burst 0 1 1 1\nrenderer Glow\nend\n", 4, "at most 8 bursts" },
        { "particles P\nshape type blob\nrenderer Glow\nend\n", 4, "type takes a whole number or one of its names" },
        { "particles P\nsparkle 1\nrenderer Glow\nend\n", 4, "not sparkle" },
        { "particles P\nrenderer Missing\nend\n", 4, "names a material described before it" },
        { "particles P\nrenderer Glow m_RenderMode mesh m_Mesh Teapot.fbx\nend\n", 4, "m_Mesh takes a primitive mesh" },
        { "particles P\nrenderer Glow m_RenderMode mesh\nend\n", 5, "renders meshes but names no m_Mesh" },
        { "particles P\ntrails ratio 1\nrenderer Glow\nend\n", 6, "has trails but its renderer names no trailMaterial" },
        { "particles P\nmain looping 1\nend\n", 5, "has no renderer line" },
        { "particles P\nrenderer Glow\nend now\n", 5, "an end line takes nothing" },
        { "particles P\nrenderer Glow\n", 3, "particles P has no end" },
        { "particles P\nrenderer Glow\nparticles Q\nend\n", 5, "not particles" },
        { "prefab Block\nparticles P\nend\n", 4, "a prefab block holds no particles block" },
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the text is
    // printed to tell which one it was.
    for (const Case& item : cases)
    {
        EXPECT_FALSE(Read(item.text)) << item.text;
        const std::string where = "Scene.txt:" + std::to_string(item.line) + ": ";
        EXPECT_NE(m_Error.find(where), std::string::npos) << item.text << m_Error;
        EXPECT_NE(m_Error.find(item.cause), std::string::npos) << item.text << m_Error;
    }
}
