/*
 * Reads a particles block of a scene text straight into a particle system and its renderer.
 * ReadLine opens the block, hands each inner line to the reader of its module or of the renderer,
 * and closes it at end. What a line may set is held in tables: a row ties a field's word to a
 * value kind and to a function that finds the member, and ReadField parses the value and writes it
 * there. The open system and renderer are kept between lines, and requirements that span several
 * lines are checked only when the block closes.
 */
#include "Tools/DataBuilder/Scenes/ParticleSystemText.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Shaders/Material.h"

// The source is compiled in one unit with the other scene-text readers: its own names live apart.
namespace
{
namespace ParticleLines
{
// How a field's value is written on a line.
enum class FieldKind
{
    kFloat,     // a number
    kInt,       // a whole number, or a name of the field's names
    kShort,     // the same, stored in 16 bits
    kBool,      // 0, 1, true or false
    kVector3,   // x y z
    kCurve,     // V, "between A B" or keys "T:V T:V ..."
    kGradient,  // R G B A, "between R G B A R G B A" or keys "T:R:G:B:A ..."
    kMultiMode, // the shape's radius or arc value
    kMesh,      // a primitive mesh of the default resources
};

// Named values of an int field; the list ends with a null name.
struct NamedValue
{
    // ReadInt walks a list until it meets the null name, so a list without that last entry would
    // be read past its end.
    const char* name;
    int32_t value;
};

const NamedValue kShapeTypes[] = { { "sphere", kShapeSphere }, { "hemisphere", kShapeHemisphere }, { "cone", kShapeCone }, { "box", kShapeBox },
    { "conevolume", kShapeConeVolume }, { "circle", kShapeCircle }, { "edge", kShapeEdge }, { "donut", kShapeDonut },
    { "rectangle", kShapeRectangle }, { nullptr, 0 } };
const NamedValue kRenderModes[] = { { "billboard", kParticleRenderBillboard }, { "stretch", kParticleRenderStretch },
    { "horizontal", kParticleRenderHorizontalBillboard }, { "vertical", kParticleRenderVerticalBillboard }, { "mesh", kParticleRenderMesh },
    { "none", kParticleRenderNone }, { nullptr, 0 } };
// The words for moveWithTransform, so a line says "moveWithTransform world" instead of a number.
const NamedValue kSpaces[] = { { "local", kSimulationSpaceLocal }, { "world", kSimulationSpaceWorld }, { nullptr, 0 } };
const NamedValue kSortModes[] = { { "none", kParticleSortNone }, { "distance", kParticleSortByDistance }, { nullptr, 0 } };
const NamedValue kTrailModes[] = { { "particles", 0 }, { "ribbon", 1 }, { nullptr, 0 } };

// Where a field lives in the system or its renderer.
using FieldAddress = void* (*)(ParticleSystem& system, ParticleSystemRenderer& renderer);

// One settable field. The kind has to match the member's C++ type, because ReadField casts the
// untyped address by kind alone and the compiler cannot check it: kInt writes 32 bits and kShort
// 16, so a wrong kind would overwrite the neighbouring member or fill half of its own.
struct FieldRow
{
    const char* name;  // the stored name
    FieldKind kind;
    FieldAddress address;
    const NamedValue* names = nullptr;  // of an int field; may be null
};

// A lambda without captures converts to a plain function pointer, so one table serves every system
// and the address is found when a line is read. The argument may be a path, such as
// initial.startSize or m_Meshes[0].
#define PS_MAIN(field) [](ParticleSystem& s, ParticleSystemRenderer&) -> void* { return &s.GetMainSettings().field; }
#define PS_MODULE(field) [](ParticleSystem& s, ParticleSystemRenderer&) -> void* { return &s.GetModules().field; }
#define PS_RENDERER(field) [](ParticleSystem&, ParticleSystemRenderer& r) -> void* { return &r.field; }

// The system's own settings and the initial module's start values: the main settings.
const FieldRow kMainRows[] = {
    { "lengthInSec", FieldKind::kFloat, PS_MAIN(lengthInSec) },
    { "simulationSpeed", FieldKind::kFloat, PS_MAIN(simulationSpeed) },
    { "looping", FieldKind::kBool, PS_MAIN(looping) },
    { "prewarm", FieldKind::kBool, PS_MAIN(prewarm) },
    { "playOnAwake", FieldKind::kBool, PS_MAIN(playOnAwake) },
    { "startDelay", FieldKind::kCurve, PS_MAIN(startDelay) },
    { "moveWithTransform", FieldKind::kInt, PS_MAIN(moveWithTransform), kSpaces },
    { "scalingMode", FieldKind::kInt, PS_MAIN(scalingMode) },
    { "stopAction", FieldKind::kInt, PS_MAIN(stopAction) },
    { "autoRandomSeed", FieldKind::kBool, PS_MAIN(autoRandomSeed) },
    { "randomSeed", FieldKind::kInt, PS_MAIN(randomSeed) },
    { "startLifetime", FieldKind::kCurve, PS_MODULE(initial.startLifetime) },
    { "startSpeed", FieldKind::kCurve, PS_MODULE(initial.startSpeed) },
    { "startSize", FieldKind::kCurve, PS_MODULE(initial.startSize) },
    { "startRotation", FieldKind::kCurve, PS_MODULE(initial.startRotation) },
    { "startColor", FieldKind::kGradient, PS_MODULE(initial.startColor) },
    { "gravityModifier", FieldKind::kCurve, PS_MODULE(initial.gravityModifier) },
    { "maxNumParticles", FieldKind::kInt, PS_MODULE(initial.maxNumParticles) },
    { "randomizeRotationDirection", FieldKind::kFloat, PS_MODULE(initial.randomizeRotationDirection) },
};

// Bursts have no row here, as a burst takes four numbers and a slot of its own; ReadModuleLine
// handles that word before it looks in this table.
const FieldRow kEmissionRows[] = {
    { "rateOverTime", FieldKind::kCurve, PS_MODULE(emission.rateOverTime) },
    { "rateOverDistance", FieldKind::kCurve, PS_MODULE(emission.rateOverDistance) },
};

// radius and arc are structures of which a line sets the value alone, hence their own kind.
const FieldRow kShapeRows[] = {
    { "type", FieldKind::kInt, PS_MODULE(shape.type), kShapeTypes },
    { "radius", FieldKind::kMultiMode, PS_MODULE(shape.radius) },
    { "arc", FieldKind::kMultiMode, PS_MODULE(shape.arc) },
    { "angle", FieldKind::kFloat, PS_MODULE(shape.angle) },
    { "length", FieldKind::kFloat, PS_MODULE(shape.length) },
    { "radiusThickness", FieldKind::kFloat, PS_MODULE(shape.radiusThickness) },
    { "donutRadius", FieldKind::kFloat, PS_MODULE(shape.donutRadius) },
    { "m_Position", FieldKind::kVector3, PS_MODULE(shape.m_Position) },
    { "m_Rotation", FieldKind::kVector3, PS_MODULE(shape.m_Rotation) },
    { "m_Scale", FieldKind::kVector3, PS_MODULE(shape.m_Scale) },
    { "randomDirectionAmount", FieldKind::kFloat, PS_MODULE(shape.randomDirectionAmount) },
    { "sphericalDirectionAmount", FieldKind::kFloat, PS_MODULE(shape.sphericalDirectionAmount) },
    { "randomPositionAmount", FieldKind::kFloat, PS_MODULE(shape.randomPositionAmount) },
    { "alignToDirection", FieldKind::kBool, PS_MODULE(shape.alignToDirection) },
};

const FieldRow kColorRows[] = {
    { "gradient", FieldKind::kGradient, PS_MODULE(color.gradient) },
};

// The word curve fills the x curve. Giving y or z does not turn separateAxes on; the line has to
// say so itself.
const FieldRow kSizeRows[] = {
    { "curve", FieldKind::kCurve, PS_MODULE(size.x) },
    { "y", FieldKind::kCurve, PS_MODULE(size.y) },
    { "z", FieldKind::kCurve, PS_MODULE(size.z) },
    { "separateAxes", FieldKind::kBool, PS_MODULE(size.separateAxes) },
};

const FieldRow kVelocityRows[] = {
    { "x", FieldKind::kCurve, PS_MODULE(velocity.x) },
    { "y", FieldKind::kCurve, PS_MODULE(velocity.y) },
    { "z", FieldKind::kCurve, PS_MODULE(velocity.z) },
    { "orbitalX", FieldKind::kCurve, PS_MODULE(velocity.orbitalX) },
    { "orbitalY", FieldKind::kCurve, PS_MODULE(velocity.orbitalY) },
    { "orbitalZ", FieldKind::kCurve, PS_MODULE(velocity.orbitalZ) },
    { "radial", FieldKind::kCurve, PS_MODULE(velocity.radial) },
    { "speedModifier", FieldKind::kCurve, PS_MODULE(velocity.speedModifier) },
    { "inWorldSpace", FieldKind::kBool, PS_MODULE(velocity.inWorldSpace) },
};

// quality and octaves have no list of names, so they are written as plain numbers.
const FieldRow kNoiseRows[] = {
    { "strength", FieldKind::kCurve, PS_MODULE(noise.strength) },
    { "frequency", FieldKind::kFloat, PS_MODULE(noise.frequency) },
    { "damping", FieldKind::kBool, PS_MODULE(noise.damping) },
    { "octaves", FieldKind::kInt, PS_MODULE(noise.octaves) },
    { "octaveMultiplier", FieldKind::kFloat, PS_MODULE(noise.octaveMultiplier) },
    { "octaveScale", FieldKind::kFloat, PS_MODULE(noise.octaveScale) },
    { "quality", FieldKind::kInt, PS_MODULE(noise.quality) },
    { "scrollSpeed", FieldKind::kCurve, PS_MODULE(noise.scrollSpeed) },
    { "positionAmount", FieldKind::kCurve, PS_MODULE(noise.positionAmount) },
    { "sizeAmount", FieldKind::kCurve, PS_MODULE(noise.sizeAmount) },
};

const FieldRow kForceRows[] = {
    { "x", FieldKind::kCurve, PS_MODULE(force.x) },
    { "y", FieldKind::kCurve, PS_MODULE(force.y) },
    { "z", FieldKind::kCurve, PS_MODULE(force.z) },
    { "inWorldSpace", FieldKind::kBool, PS_MODULE(force.inWorldSpace) },
    { "randomizePerFrame", FieldKind::kBool, PS_MODULE(force.randomizePerFrame) },
};

// These fields belong to the module that the system holds as uv.
const FieldRow kTextureSheetRows[] = {
    { "tilesX", FieldKind::kInt, PS_MODULE(uv.tilesX) },
    { "tilesY", FieldKind::kInt, PS_MODULE(uv.tilesY) },
    { "animationType", FieldKind::kInt, PS_MODULE(uv.animationType) },
    { "frameOverTime", FieldKind::kCurve, PS_MODULE(uv.frameOverTime) },
    { "startFrame", FieldKind::kCurve, PS_MODULE(uv.startFrame) },
    { "cycles", FieldKind::kFloat, PS_MODULE(uv.cycles) },
    { "randomRow", FieldKind::kBool, PS_MODULE(uv.randomRow) },
    { "flipU", FieldKind::kFloat, PS_MODULE(uv.flipU) },
    { "flipV", FieldKind::kFloat, PS_MODULE(uv.flipV) },
};

// A trails line switches the module on, and Close then asks for a trailMaterial on the renderer
// line.
const FieldRow kTrailRows[] = {
    { "mode", FieldKind::kInt, PS_MODULE(trail.mode), kTrailModes },
    { "ratio", FieldKind::kFloat, PS_MODULE(trail.ratio) },
    { "lifetime", FieldKind::kCurve, PS_MODULE(trail.lifetime) },
    { "minVertexDistance", FieldKind::kFloat, PS_MODULE(trail.minVertexDistance) },
    { "ribbonCount", FieldKind::kInt, PS_MODULE(trail.ribbonCount) },
    { "worldSpace", FieldKind::kBool, PS_MODULE(trail.worldSpace) },
    { "dieWithParticles", FieldKind::kBool, PS_MODULE(trail.dieWithParticles) },
    { "sizeAffectsWidth", FieldKind::kBool, PS_MODULE(trail.sizeAffectsWidth) },
    { "inheritParticleColor", FieldKind::kBool, PS_MODULE(trail.inheritParticleColor) },
    { "colorOverLifetime", FieldKind::kGradient, PS_MODULE(trail.colorOverLifetime) },
    { "widthOverTrail", FieldKind::kCurve, PS_MODULE(trail.widthOverTrail) },
    { "colorOverTrail", FieldKind::kGradient, PS_MODULE(trail.colorOverTrail) },
};

// These rows stand outside kModuleLines because a renderer line begins with a material and has no
// switch. m_Mesh fills the first of the renderer's mesh slots, the one that Close looks at for the
// mesh render mode.
const FieldRow kRendererRows[] = {
    { "m_RenderMode", FieldKind::kShort, PS_RENDERER(m_RenderMode), kRenderModes },
    { "m_SortMode", FieldKind::kShort, PS_RENDERER(m_SortMode), kSortModes },
    { "m_MinParticleSize", FieldKind::kFloat, PS_RENDERER(m_MinParticleSize) },
    { "m_MaxParticleSize", FieldKind::kFloat, PS_RENDERER(m_MaxParticleSize) },
    { "m_CameraVelocityScale", FieldKind::kFloat, PS_RENDERER(m_CameraVelocityScale) },
    { "m_VelocityScale", FieldKind::kFloat, PS_RENDERER(m_VelocityScale) },
    { "m_LengthScale", FieldKind::kFloat, PS_RENDERER(m_LengthScale) },
    { "m_SortingFudge", FieldKind::kFloat, PS_RENDERER(m_SortingFudge) },
    { "m_RenderAlignment", FieldKind::kInt, PS_RENDERER(m_RenderAlignment) },
    { "m_Pivot", FieldKind::kVector3, PS_RENDERER(m_Pivot) },
    { "m_Mesh", FieldKind::kMesh, PS_RENDERER(m_Meshes[0]) },
};

#undef PS_MAIN
#undef PS_MODULE
#undef PS_RENDERER

// A module line: its word, the module's name in messages, its switch and its fields.
struct ModuleLine
{
    const char* kind;
    const char* module;
    // Returns the module as its base type, so ReadModuleLine can set enabled without knowing which
    // module it has.
    ParticleSystemModule* (*enabled)(ParticleSystem& system);  // null: the line has no switch
    const FieldRow* rows;
    size_t rowCount;
};

// Takes the array by reference to get its length at compile time; a plain pointer does not compile
// here, so a row count cannot be wrong.
template<size_t N>
constexpr size_t Count(const FieldRow (&)[N])
{
    return N;
}

#define PS_SWITCH(member) [](ParticleSystem& s) -> ParticleSystemModule* { return &s.GetModules().member; }
// The words that may start a module line. A new module needs its rows and an entry here, and its
// word in the message at the end of ReadLine, which is written out by hand.
const ModuleLine kModuleLines[] = {
    { "main", "main settings", nullptr, kMainRows, Count(kMainRows) },
    { "emission", "emission module", PS_SWITCH(emission), kEmissionRows, Count(kEmissionRows) },
    { "shape", "shape module", PS_SWITCH(shape), kShapeRows, Count(kShapeRows) },
    { "color", "colour-over-lifetime module", PS_SWITCH(color), kColorRows, Count(kColorRows) },
    { "size", "size-over-lifetime module", PS_SWITCH(size), kSizeRows, Count(kSizeRows) },
    { "velocity", "velocity-over-lifetime module", PS_SWITCH(velocity), kVelocityRows, Count(kVelocityRows) },
    { "noise", "noise module", PS_SWITCH(noise), kNoiseRows, Count(kNoiseRows) },
    { "force", "force-over-lifetime module", PS_SWITCH(force), kForceRows, Count(kForceRows) },
    { "texturesheet", "texture-sheet module", PS_SWITCH(uv), kTextureSheetRows, Count(kTextureSheetRows) },
    { "trails", "trail module", PS_SWITCH(trail), kTrailRows, Count(kTrailRows) },
};
#undef PS_SWITCH

// The words of one line after its kind, read one at a time.
struct LineWords
{
    // The whole line is split beforehand, so a reader can look at the next word and leave it for
    // the next field. The list does not change afterwards, which keeps a reference from Peek good
    // while next moves on.
    std::vector<std::string> words;
    size_t next = 0;

    explicit LineWords(std::istringstream& stream)
    {
        std::string word;
        // Quoted reading keeps a name with spaces together as one word.
        while (stream >> std::quoted(word))
            words.push_back(word);
    }
    bool AtEnd() const { return next >= words.size(); }
    bool Read(std::string& word)
    {
        if (AtEnd())
            return false;
        word = words[next++];
        return true;
    }
    // The next word without taking it; empty at the end.
    const std::string& Peek() const
    {
        // Peek returns a reference, so the end of the line needs a string that outlives the call.
        static const std::string kNone;
        return AtEnd() ? kNone : words[next];
    }
};

// The number has to fill the whole word: "3x" is refused, and so are "nan", "inf" and a value too
// large for a float. The empty word needs its own test, since its parse also stops at a
// terminator.
bool ParseFloat(const std::string& word, float& value)
{
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(value);
}

// A failure may leave some words taken and some values written, so callers give up on the line
// instead of trying another form.
bool ReadFloats(LineWords& words, float* values, int count)
{
    std::string word;
    for (int i = 0; i < count; ++i)
    {
        if (!words.Read(word) || !ParseFloat(word, values[i]))
            return false;
    }
    return true;
}

// "T:V" or "T:R:G:B:A": the time and count values after it.
bool ParseKey(const std::string& word, float* values, int count)
{
    // Each value but the last has to end at a colon, and the last must have none after it. With a
    // count of 2, "0.5:2" finds the colon at 3, reads 0.5, moves start to 4 and reads 2. "0.5:2:3"
    // fails because a colon still follows the second value, and "0.5" fails because none follows
    // the first.
    size_t start = 0;
    for (int i = 0; i < count; ++i)
    {
        const size_t colon = word.find(':', start);
        const bool last = i + 1 == count;
        if ((colon == std::string::npos) != last)
            return false;
        if (!ParseFloat(word.substr(start, last ? std::string::npos : colon - start), values[i]))
            return false;
        start = colon + 1;
    }
    return true;
}

// A colon alone marks a key, so a misspelt key is reported as a bad key and not taken for the next
// field's name.
bool IsKey(const std::string& word)
{
    return word.find(':') != std::string::npos;
}

// The keys of a curve or gradient value, "T:..." words up to the first other word (at least one);
// their times from 0 to 1, each after the one before.
bool ReadKeys(LineWords& words, int valuesPerKey, std::vector<std::vector<float>>& keys, std::string& cause)
{
    // Stops at the first word without a colon and leaves it in place: in "startSize 0:1 1:0
    // startSpeed 3" two keys are read and startSpeed is the next field. Both callers have seen a
    // key before they call, so at least one is read.
    while (IsKey(words.Peek()))
    {
        std::vector<float> key(static_cast<size_t>(valuesPerKey), 0.0f);
        std::string word;
        words.Read(word);
        if (!ParseKey(word, key.data(), valuesPerKey))
            return (cause = "a key " + word + " takes " + std::to_string(valuesPerKey) + " numbers apart by colons"), false;
        if (key[0] < 0.0f || key[0] > 1.0f)
            return (cause = "a key's time runs from 0 to 1, not " + word), false;
        // Equal times are refused too, so no two keys share a time and no segment between
        // neighbours has zero length.
        if (!keys.empty() && key[0] <= keys.back()[0])
            return (cause = "keys out of order: " + word + " comes after a key at time " + std::to_string(keys.back()[0])), false;
        keys.push_back(key);
    }
    return true;
}

// The keys of a curve, joined by straight lines, times a scalar of 1.
bool ReadCurveKeys(LineWords& words, MinMaxCurve& curve, std::string& cause)
{
    std::vector<std::vector<float>> keys;
    if (!ReadKeys(words, 2, keys, cause))
        return false;
    // With a scalar of 1 the key values count as they are written.
    curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    AnimationCurve& stored = curve.GetMaxCurve();
    // Only the keys of the line may remain, so any that the curve still holds go first.
    stored.m_Curve.clear();
    for (const std::vector<float>& key : keys)
        stored.AddKey(AnimationCurve::KeyType(key[0], key[1]));
    // A segment joins key index to the one after it, so three keys give two segments and a single
    // key none.
    for (int index = 0; index + 1 < int(keys.size()); ++index)
        stored.SetLinearSlope(index);
    // The key list was emptied directly through its member, so caches are dropped before the curve
    // is built from it.
    stored.InvalidateCaches();
    // The flag takes the result of BuildCurves, so it is set last, when keys and slopes are final.
    curve.SetOptimized(curve.BuildCurves());
    return true;
}

bool ReadCurve(LineWords& words, MinMaxCurve& curve, std::string& cause)
{
    std::string first;
    float values[2];
    // The form is chosen by looking only, because ReadKeys has to find the first key still in
    // place.
    if (IsKey(words.Peek()))
        return ReadCurveKeys(words, curve, cause);
    if (!words.Read(first))
        return (cause = "a curve value takes V, between A B or keys T:V ..."), false;
    if (first == "between")
    {
        if (!ReadFloats(words, values, 2))
            return (cause = "between takes two numbers"), false;
        // "between 1 3" resets the curve with 3, its upper scalar, and then puts 1 into minScalar.
        curve.Reset(kMinMaxCurveTwoScalars, values[1]);
        curve.minScalar = values[0];
        return true;
    }
    if (!ParseFloat(first, values[0]))
        return (cause = "a curve value takes V, between A B or keys T:V ..., not " + first), false;
    curve.Reset(kMinMaxCurveScalar, values[0]);
    return true;
}

bool ReadGradient(LineWords& words, MinMaxGradient& gradient, std::string& cause)
{
    // At the end of the line this is the empty word. It is no key, so the plain colour form is
    // tried and reports what a colour value takes.
    const std::string& first = words.Peek();
    float values[8];
    if (first == "between")
    {
        words.next += 1;
        if (!ReadFloats(words, values, 8))
            return (cause = "between takes two colours R G B A"), false;
        // The first four numbers are the minimum colour and the last four the maximum, each as R G
        // B A.
        gradient.Reset(kMinMaxGradientTwoColors);
        gradient.minColor = ColorRGBAf(values[0], values[1], values[2], values[3]);
        gradient.maxColor = ColorRGBAf(values[4], values[5], values[6], values[7]);
        return true;
    }
    if (!IsKey(first))
    {
        if (!ReadFloats(words, values, 4))
            return (cause = "a colour value takes R G B A, between R G B A R G B A or keys T:R:G:B:A ..."), false;
        gradient.Reset(kMinMaxGradientSingleColor);
        // A single colour is kept in maxColor, the same member that holds the second colour of the
        // between form.
        gradient.maxColor = ColorRGBAf(values[0], values[1], values[2], values[3]);
        return true;
    }
    std::vector<std::vector<float>> keys;
    if (!ReadKeys(words, 5, keys, cause))
        return false;
    // Tested before anything is stored, as the loop below writes one array entry a key.
    if (keys.size() > size_t(kGradientMaxKeyCount))
        return (cause = "a gradient holds at most " + std::to_string(kGradientMaxKeyCount) + " keys"), false;
    gradient.Reset(kMinMaxGradientSingleGradient);
    Gradient& stored = gradient.GetMaxGradient();
    for (size_t index = 0; index < keys.size(); ++index)
    {
        const std::vector<float>& key = keys[index];
        stored.m_Keys[index] = ColorRGBAf(key[1], key[2], key[3], key[4]);
        // A key carries colour and alpha together, so both time lists get the same value. Times
        // are whole numbers from 0 to kGradientKeyTimeEnd: time 1 becomes the end value itself,
        // and 0.5 half of it, rounded.
        stored.m_ColorTimes[index] = stored.m_AlphaTimes[index] = uint16_t(std::lround(key[0] * float(kGradientKeyTimeEnd)));
    }
    stored.m_NumColorKeys = stored.m_NumAlphaKeys = uint8_t(keys.size());
    // These follow the counts, for a line may give just one key.
    stored.EnsureTwoColorKeys();
    stored.EnsureTwoAlphaKeys();
    return true;
}

bool ReadInt(LineWords& words, const NamedValue* names, int32_t& value)
{
    std::string word;
    if (!words.Read(word))
        return false;
    // Names are tried before numbers, and a field without names skips the loop. A number is
    // accepted for a named field as well, and is not compared with the list.
    for (const NamedValue* named = names; named != nullptr && named->name != nullptr; ++named)
    {
        if (word == named->name)
            return (value = named->value), true;
    }
    char* end = nullptr;
    const long number = std::strtol(word.c_str(), &end, 10);
    value = int32_t(number);
    // The whole word must be digits with an optional sign, so "3.5" is refused and not cut to 3.
    return !word.empty() && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX;
}

bool ReadBool(LineWords& words, bool& value)
{
    std::string word;
    if (!words.Read(word) || (word != "0" && word != "1" && word != "true" && word != "false"))
        return false;
    // Written only after the word was accepted; a bad word leaves the value as it was.
    value = word == "1" || word == "true";
    return true;
}

// One field's value into its place; false with cause set.
bool ReadField(const FieldRow& row, LineWords& words, void* place, const ParticleSystemTextScene& scene, std::string& cause)
{
    // Holds the stored name, so that each message can say which field it is about.
    const std::string field = row.name;
    float values[3];
    int32_t number = 0;
    std::string word;
    switch (row.kind)
    {
    case FieldKind::kFloat:
        if (!ReadFloats(words, values, 1))
            return (cause = field + " takes a number"), false;
        *static_cast<float*>(place) = values[0];
        return true;
    case FieldKind::kInt:
    case FieldKind::kShort:
        if (!ReadInt(words, row.names, number))
            return (cause = field + " takes a whole number" + (row.names != nullptr ? " or one of its names" : "")), false;
        // The cast chooses how many bytes are written, which is why 16-bit members have a kind of
        // their own.
        if (row.kind == FieldKind::kShort)
            *static_cast<uint16_t*>(place) = uint16_t(number);
        else
            *static_cast<int32_t*>(place) = number;
        return true;
    case FieldKind::kBool:
        if (!ReadBool(words, *static_cast<bool*>(place)))
            return (cause = field + " takes 0, 1, true or false"), false;
        return true;
    case FieldKind::kVector3:
        if (!ReadFloats(words, values, 3))
            return (cause = field + " takes X Y Z"), false;
        *static_cast<Vector3f*>(place) = Vector3f(values[0], values[1], values[2]);
        return true;
    case FieldKind::kCurve:
        // The curve reader does not know the field, so its cause gets the name in front, as in
        // "startSize: between takes two numbers".
        return ReadCurve(words, *static_cast<MinMaxCurve*>(place), cause) || ((cause = field + ": " + cause), false);
    case FieldKind::kGradient:
        return ReadGradient(words, *static_cast<MinMaxGradient*>(place), cause) || ((cause = field + ": " + cause), false);
    case FieldKind::kMultiMode:
        if (!ReadFloats(words, values, 1))
            return (cause = field + " takes a number"), false;
        // Only the number is set; the other members of the parameter keep what they had.
        static_cast<MultiModeParameter*>(place)->value = values[0];
        return true;
    case FieldKind::kMesh:
        // findMesh gives 0 for a name that it does not know; any other number is the id that the
        // stored pointer takes.
        if (!words.Read(word) || (number = scene.findMesh(word)) == 0)
            return (cause = field + " takes a primitive mesh of the default resources"), false;
        *static_cast<PPtr<Mesh>*>(place) = PPtr<Mesh>(number);
        return true;
    }
    // Each kind returns inside the switch, so this is reached only by a value outside the enum.
    return false;
}

// Compares whole names with their case. Null lets the caller name the module or the renderer in
// its message.
const FieldRow* FindRow(const FieldRow* rows, size_t count, const std::string& name)
{
    for (size_t index = 0; index < count; ++index)
    {
        if (name == rows[index].name)
            return &rows[index];
    }
    return nullptr;
}

// "burst TIME COUNT CYCLES INTERVAL": the emission module's next burst slot.
bool ReadBurst(LineWords& words, EmissionModule& emission, std::string& cause)
{
    // All four numbers are read and tested before a slot is taken, so a bad burst does not raise
    // the count. The cycles must fit an int32_t because converting a float beyond its range is
    // undefined.
    float values[4];
    if (!ReadFloats(words, values, 4) || values[1] < 0.0f || values[2] < 0.0f || !FitsInteger<int32_t>(values[2]))
        return (cause = "a burst takes TIME COUNT CYCLES INTERVAL, its count and cycles not below 0 and its cycles within int range"), false;
    // Keeps the index below inside the fixed array of bursts.
    if (emission.m_BurstCount >= EmissionModule::kMaxBursts)
        return (cause = "the emission module holds at most " + std::to_string(EmissionModule::kMaxBursts) + " bursts"), false;
    // Bursts add up over the block: with "burst 0 30 1 0.5 burst 2 10 1 0.5", the first takes slot
    // 0 with 30 particles at time 0 and the second slot 1 with 10 at time 2.
    ParticleBurst& burst = emission.bursts[emission.m_BurstCount++];
    burst.time = values[0];
    burst.countCurve.Reset(kMinMaxCurveScalar, values[1]);
    burst.cycleCount = int32_t(values[2]);
    burst.repeatInterval = values[3];
    return true;
}

// The fields of one module line; "enabled 0" leaves the module off.
bool ReadModuleLine(const ModuleLine& line, LineWords& words, ParticleSystem& system, ParticleSystemRenderer& renderer,
    const ParticleSystemTextScene& scene, std::string& cause)
{
    // Naming a module is enough to switch it on, even with no fields after it. The main line has
    // no switch, so module stays null there and enabled is reported as an unknown field.
    ParticleSystemModule* module = line.enabled != nullptr ? line.enabled(system) : nullptr;
    if (module != nullptr)
        module->enabled = true;
    std::string field;
    while (words.Read(field))
    {
        if (field == "enabled" && module != nullptr)
        {
            if (!ReadBool(words, module->enabled))
                return (cause = "enabled takes 0 or 1"), false;
            continue;
        }
        // Compares addresses, so burst is known on the emission line alone and is an unknown field
        // on the others.
        if (field == "burst" && module == &system.GetModules().emission)
        {
            if (!ReadBurst(words, system.GetModules().emission, cause))
                return false;
            continue;
        }
        const FieldRow* row = FindRow(line.rows, line.rowCount, field);
        if (row == nullptr)
            return (cause = std::string("the ") + line.module + " has no field " + field), false;
        // Values go into the system as they are read: a field given twice keeps the later value,
        // and an error leaves the earlier ones written.
        if (!ReadField(*row, words, row->address(system, renderer), scene, cause))
            return false;
    }
    return true;
}

// "renderer MATERIAL [fields]": the renderer's material, its trail material ("trailMaterial
// NAME", the second slot) and its stored fields.
bool ReadRendererLine(LineWords& words, ParticleSystem& system, ParticleSystemRenderer& renderer, const ParticleSystemTextScene& scene,
    std::string& cause)
{
    std::string name;
    Material* material = words.Read(name) ? scene.findMaterial(name) : nullptr;
    if (material == nullptr)
        return (cause = "a renderer line names a material described before it"), false;
    // The slot has to exist before its id is set. A second renderer line in the block starts again
    // from one slot and has to name its trail material anew.
    renderer.SetMaterialCount(1);
    renderer.SetMaterialIDRaw(material->GetInstanceID(), 0);
    std::string field;
    while (words.Read(field))
    {
        if (field == "trailMaterial")
        {
            Material* trail = words.Read(name) ? scene.findMaterial(name) : nullptr;
            if (trail == nullptr)
                return (cause = "trailMaterial names a material described before it"), false;
            // Grows the list to two. Slot 0 keeps the particle material set above, and slot 1 is
            // the one that trails need.
            renderer.SetMaterialCount(2);
            renderer.SetMaterialIDRaw(trail->GetInstanceID(), 1);
            continue;
        }
        const FieldRow* row = FindRow(kRendererRows, Count(kRendererRows), field);
        if (row == nullptr)
            return (cause = "the particle renderer has no field " + field), false;
        if (!ReadField(*row, words, row->address(system, renderer), scene, cause))
            return false;
    }
    return true;
}
}
}

bool ParticleSystemText::ReadLine(const std::string& kind, std::istringstream& words, int32_t line, std::string& cause)
{
    // Outside a block only a particles line is accepted. Inside one, the word particles matches no
    // line kind and ends in the error below, so blocks do not nest.
    if (!IsOpen())
        return kind == "particles" ? Open(words, line, cause) : ((cause = kind + " outside a particles block"), false);
    // Close gets the stream itself, so this has to come before LineWords empties it.
    if (kind == "end")
        return Close(words, cause);
    ParticleLines::LineWords rest(words);
    if (kind == "renderer")
    {
        // Remembered for Close, since the renderer's own state does not tell whether a line
        // described it.
        m_HasRendererLine = true;
        return ParticleLines::ReadRendererLine(rest, *m_System, *m_Renderer, m_Scene, cause);
    }
    for (const ParticleLines::ModuleLine& module : ParticleLines::kModuleLines)
    {
        if (kind == module.kind)
            return ParticleLines::ReadModuleLine(module, rest, *m_System, *m_Renderer, m_Scene, cause);
    }
    cause = "a particles block holds main, emission, shape, color, size, velocity, noise, force, texturesheet, trails and renderer lines, not " + kind;
    return false;
}

bool ParticleSystemText::Open(std::istringstream& words, int32_t line, std::string& cause)
{
    std::string name;
    if (!(words >> std::quoted(name)))
        return (cause = "a particles line takes its NAME"), false;
    // Each step runs only if the one before it succeeded, so the single test of renderer below
    // covers a failure of any of the three.
    GameObject* gameObject = m_Scene.makeObject(name);
    ParticleSystem* system = gameObject != nullptr ? m_Scene.addSystem(*gameObject) : nullptr;
    ParticleSystemRenderer* renderer = system != nullptr ? m_Scene.addRenderer(*gameObject) : nullptr;
    if (renderer == nullptr)
        return (cause = "cannot make the particle system " + name), false;
    // Takes the rest of the line, the words after the name. The members are set only after it
    // succeeds, so a failed line opens no block.
    if (!m_Scene.placeAndActivate(*gameObject, words))
        return false;
    // A block's system starts from rest: no emission until its lines give one.
    system->GetModules().emission.rateOverTime.Reset(kMinMaxCurveScalar, 0.0f);
    m_Name = name;
    // Kept for the message about a block without end, which points at its first line and not at
    // the end of the file.
    m_Line = line;
    m_System = system;
    m_Renderer = renderer;
    m_HasRendererLine = false;
    return true;
}

bool ParticleSystemText::Close(std::istringstream& words, std::string& cause)
{
    std::string extra;
    if (words >> extra)
        return (cause = "an end line takes nothing"), false;
    // The members are cleared before the checks, so a block that fails one of them is closed all
    // the same. A stray word after end returns earlier and leaves it open.
    ParticleSystem& system = *m_System;
    ParticleSystemRenderer& renderer = *m_Renderer;
    m_System = nullptr;
    m_Renderer = nullptr;
    if (!m_HasRendererLine)
        return (cause = "particles " + m_Name + " has no renderer line"), false;
    // Checked here and not on the renderer line, where m_Mesh may come before or after
    // m_RenderMode.
    if (renderer.m_RenderMode == kParticleRenderMesh && renderer.m_Meshes[0].GetInstanceID() == 0)
        return (cause = "particles " + m_Name + " renders meshes but names no m_Mesh"), false;
    // The trails line may stand above or below the renderer line, so only the end of the block can
    // compare them. "trails enabled 0" needs no second material.
    if (system.GetModules().trail.enabled && renderer.GetMaterialCount() < 2)
        return (cause = "particles " + m_Name + " has trails but its renderer names no trailMaterial"), false;
    // The lines wrote straight into the members, past any setter, so the values are checked for
    // consistency once all of them are in.
    system.CheckConsistency();
    renderer.CheckConsistency();
    return true;
}

// For the end of the text: a block still open then has not been through the checks in Close.
bool ParticleSystemText::Finish(std::string& error) const
{
    if (!IsOpen())
        return true;
    error = std::to_string(m_Line) + ": particles " + m_Name + " has no end";
    return false;
}
