#include <gtest/gtest.h>

#include "Tools/Playthrough/PlaythroughLegs.h"

namespace
{
// Input of the first test, which finds steps by their position and also checks a line number, so a
// line added in the middle shifts its checks. The indents and the two blanks after lantern belong
// to the test: they have to be gone from the parsed values.
const char kGoodLegs[] =
    "# a comment\n"
    "launch fresh\n"
    "leg title screen\n"
    "  wait 1.5\n"
    "  tap \"Main Camera\" 0.25 1\n"
    "  expect slot 107 3\n"
    "  expect pref progress0 none\n"
    "  expect journal has progress0 | set progress83 1 | save\n"
    "  expect text StatusText Tap the lantern  \n"
    "  expect event story_16 area=0 tally=0\n"
    "  tap \"characterA > Head\" 0 0.3 -0.1\n"
    "\n"
    "launch metal force-gfx-mt\n"
    "preset progress0 1\n"
    "preset stage -8\n"
    "leg again\n"
    "  png hub.png\n"
    "  expect no-writes\n"
    "  hold Exit91 2.5\n"
    "  mark \"characterA > box\"\n"
    "  expect near Player Spawn1 0.5\n"
    "  expect mixer effectsVolume -20\n"
    "  expect sounds clip41 | clip39\n"
    "  expect sounds none\n"
    "  expect snapshot SnapshotA | SnapshotC\n"
    "  expect snapshot none\n"
    "  expect walks\n"
    "  expect saved\n"
    "  expect count SurfaceChunk 1\n"
    "  expect mesh SurfaceChunk 16200 5400\n"
    "  expect tag characterA Spent\n"
    "  expect particles LanternFlame\n"
    "  await scene Stage19 6\n"
    "  resign\n"
    "  terminate\n";
}

// One parse serves all the checks, which follow the steps in file order and show where each
// argument ends up: in name, other, text or items, at which place in numbers, and with what
// default if the line leaves it out.
TEST(PlaythroughLegs, GoodFileGivesLaunchesLegsAndStepsWithTheirArguments)
{
    PlaythroughLegs legs;
    std::string error;
    // hub.txt is only the name that errors would carry; no such file is opened.
    ASSERT_TRUE(ParsePlaythroughLegs(kGoodLegs, "hub.txt", legs, error)) << error;
    // Fatal, since the lines below index both launches and would read past the vector if one were
    // absent.
    ASSERT_EQ(legs.launches.size(), 2u);
    EXPECT_TRUE(legs.launches[0].fresh);
    EXPECT_FALSE(legs.launches[1].fresh);
    EXPECT_FALSE(legs.launches[0].metal);
    EXPECT_TRUE(legs.launches[0].gfxThreading.empty());
    EXPECT_TRUE(legs.launches[1].metal);
    // The switch is stored as it is written in the file, without a translation.
    EXPECT_EQ(legs.launches[1].gfxThreading, "force-gfx-mt");
    ASSERT_EQ(legs.launches[0].legs.size(), 1u);
    const PlaythroughLeg& leg = legs.launches[0].legs[0];
    // A leg's name is the rest of its line, so the space stays without quotes.
    EXPECT_EQ(leg.name, "title screen");
    // The blank line gives no step; the eight are wait, tap, slot, pref, journal, text, event and
    // the second tap.
    ASSERT_EQ(leg.steps.size(), 8u);

    EXPECT_EQ(leg.steps[0].verb, PlaythroughStep::kWait);
    EXPECT_EQ(leg.steps[0].numbers[0], 1.5);
    EXPECT_EQ(leg.steps[1].verb, PlaythroughStep::kTap);
    EXPECT_EQ(leg.steps[1].name, "Main Camera");
    // Two numbers after the object are FX FY and set the flag; steps[7] has the form with three.
    EXPECT_TRUE(leg.steps[1].hasNumbers);
    EXPECT_EQ(leg.steps[1].numbers[0], 0.25);
    // The comment line counts: comment, launch, leg, wait and then the tap make 5.
    EXPECT_EQ(leg.steps[1].line, 5);
    // The slot comes first and its value second, as in the line expect slot 107 3.
    EXPECT_EQ(leg.steps[2].numbers[0], 107);
    EXPECT_EQ(leg.steps[2].numbers[1], 3);
    // Only this flag separates none from an expected 0, as numbers[0] is 0 in both cases.
    EXPECT_FALSE(leg.steps[3].hasNumbers);
    // Cut at the bars alone, so an entry keeps its inner spaces: set progress83 1 is one item.
    EXPECT_EQ(leg.steps[4].items, (std::vector<std::string> { "has progress0", "set progress83 1", "save" }));
    EXPECT_EQ(leg.steps[5].name, "StatusText");
    // The two blanks behind lantern are trimmed, those between the words stay.
    EXPECT_EQ(leg.steps[5].text, "Tap the lantern");
    EXPECT_EQ(leg.steps[6].name, "story_16");
    // The parser checks that each parameter has its = but does not cut there, so a pair stays one
    // string.
    EXPECT_EQ(leg.steps[6].items, (std::vector<std::string> { "area=0", "tally=0" }));
    EXPECT_EQ(leg.steps[7].name, "characterA > Head");
    // Three numbers are DX DY DZ: they go to offsets, and the flag stays false because no FX FY
    // was given.
    EXPECT_FALSE(leg.steps[7].hasNumbers);
    EXPECT_EQ(leg.steps[7].offsets, (std::vector<double> { 0, 0.3, -0.1 }));
    EXPECT_TRUE(leg.steps[1].offsets.empty());

    // Presets belong to the launch they stand under, so those of the second must not show up here.
    EXPECT_TRUE(legs.launches[0].presets.empty());
    ASSERT_EQ(legs.launches[1].presets.size(), 2u);
    EXPECT_EQ(legs.launches[1].presets[0].key, "progress0");
    EXPECT_EQ(legs.launches[1].presets[0].value, 1);
    // A preset may be negative; only int range and wholeness are checked.
    EXPECT_EQ(legs.launches[1].presets[1].value, -8);
    const PlaythroughLeg& again = legs.launches[1].legs[0];
    // Fatal again, as the checks below index up to 18.
    ASSERT_EQ(again.steps.size(), 19u);
    EXPECT_EQ(again.steps[0].verb, PlaythroughStep::kPng);
    EXPECT_EQ(again.steps[1].verb, PlaythroughStep::kExpectNoWrites);
    EXPECT_EQ(again.steps[2].verb, PlaythroughStep::kHold);
    EXPECT_EQ(again.steps[2].numbers[0], 2.5);
    // The line gives only the seconds, so both values of the point are the default 0.5.
    EXPECT_EQ(again.steps[2].numbers[1], 0.5);
    EXPECT_EQ(again.steps[2].numbers[2], 0.5);
    EXPECT_EQ(again.steps[3].name, "characterA > box");
    EXPECT_EQ(again.steps[4].name, "Player");
    // The two objects are split over name and other, and the distance goes to numbers[0].
    EXPECT_EQ(again.steps[4].other, "Spawn1");
    EXPECT_EQ(again.steps[4].numbers[0], 0.5);
    EXPECT_EQ(again.steps[5].name, "effectsVolume");
    // A mixer value has no lower limit, so -20 passes where a wait of -1 would fail.
    EXPECT_EQ(again.steps[5].numbers[0], -20.0);
    EXPECT_EQ(again.steps[6].items, (std::vector<std::string> { "clip41", "clip39" }));
    // sounds none gives an empty list, not a list that holds the word none; steps[9] checks the
    // same for snapshot.
    EXPECT_TRUE(again.steps[7].items.empty());
    EXPECT_EQ(again.steps[8].items, (std::vector<std::string> { "SnapshotA", "SnapshotC" }));
    EXPECT_EQ(again.steps[9].verb, PlaythroughStep::kExpectSnapshot);
    EXPECT_TRUE(again.steps[9].items.empty());
    EXPECT_EQ(again.steps[10].verb, PlaythroughStep::kExpectWalks);
    EXPECT_EQ(again.steps[11].verb, PlaythroughStep::kExpectSaved);
    EXPECT_EQ(again.steps[12].numbers[0], 1);
    // Vertices come first, triangles second.
    EXPECT_EQ(again.steps[13].numbers[0], 16200);
    EXPECT_EQ(again.steps[13].numbers[1], 5400);
    // name already holds the object, so the tag goes to text.
    EXPECT_EQ(again.steps[14].text, "Spent");
    EXPECT_EQ(again.steps[15].verb, PlaythroughStep::kExpectParticles);
    EXPECT_EQ(again.steps[15].name, "LanternFlame");
    EXPECT_EQ(again.steps[16].verb, PlaythroughStep::kAwaitScene);
    EXPECT_EQ(again.steps[16].name, "Stage19");
    // await keeps its seconds in numbers[0], as wait does; the scene is in name.
    EXPECT_EQ(again.steps[16].numbers[0], 6);
    EXPECT_EQ(again.steps[17].verb, PlaythroughStep::kResign);
    EXPECT_EQ(again.steps[18].verb, PlaythroughStep::kTerminate);
}

// "expect swings" takes the bone, the distance it ranges over and the seconds it is watched for.
TEST(PlaythroughLegs, SwingsTakesABoneADistanceAndSeconds)
{
    PlaythroughLegs legs;
    std::string error;
    // The quoted bone counts as one word, which gives the three arguments swings needs; without
    // the quotes Player > FootL 0.2 1.5 would count as five.
    ASSERT_TRUE(ParsePlaythroughLegs("launch\nleg walk\n  expect swings \"Player > FootL\" 0.2 1.5\n", "legs.txt", legs, error)) << error;
    const PlaythroughStep& step = legs.launches[0].legs[0].steps[0];
    EXPECT_EQ(step.verb, PlaythroughStep::kExpectSwings);
    EXPECT_EQ(step.name, "Player > FootL");
    EXPECT_EQ(step.numbers[0], 0.2);
    EXPECT_EQ(step.numbers[1], 1.5);
}

// The whole numbers that the checks cast to int fail past int range with the file, the line and
// the cause: the largest and the smallest are taken; one past them, 1e10, 1e300, NaN and the
// infinities are not.
TEST(PlaythroughLegs, WholeNumbersPastIntRangeFailWithFileAndLine)
{
    // The first four rows sit at the limits: 2147483647 passes and 2147483648 fails, -2147483648
    // passes and -2147483649 fails. strtod can read nan and inf, so those rows reach the finite
    // check and do not fail on syntax.
    const struct
    {
        const char* number;
        bool taken;
    } numbers[] = {
        { "2147483647", true }, { "-2147483648", true }, { "2147483648", false }, { "-2147483649", false }, { "1e10", false },
        { "1e300", false }, { "nan", false }, { "inf", false }, { "-inf", false },
    };
    const struct
    {
        const char* text;  // the number goes where the # is
        const char* error;
    } lines[] = {
        { "launch\nleg a\nexpect slot # 0\n", "legs.txt:3: slot takes a slot number and a whole number" },
        { "launch\nleg a\nexpect slot 5 #\n", "legs.txt:3: slot takes a slot number and a whole number" },
        { "launch\nleg a\nexpect stage #\n", "legs.txt:3: stage takes one whole number" },
        { "launch\nleg a\nexpect pref progress0 #\n", "legs.txt:3: pref takes a key and a whole number or none" },
        { "launch\npreset stage #\n", "legs.txt:2: preset takes a key and a whole number" },
    };
    // Each line is tried with each number: 5 times 9 gives 45 parses, of which the 10 with a limit
    // value succeed.
    for (const auto& line : lines)
    {
        for (const auto& number : numbers)
        {
            std::string text = line.text;
            // Puts the number in place of the row's only # before the parse, so the parser never
            // meets it as a comment sign.
            text.replace(text.find('#'), 1, number.number);
            PlaythroughLegs legs;
            // New for each pair: a successful parse does not write error, so a cause left from the
            // pair before would break the comparison with the empty string below.
            std::string error;
            EXPECT_EQ(ParsePlaythroughLegs(text, "legs.txt", legs, error), number.taken) << text << error;
            EXPECT_EQ(error, number.taken ? "" : line.error) << text;
        }
    }
}

// A hold takes its seconds, then optionally the point of a UI object's rect it holds.
TEST(PlaythroughLegs, HoldTakesSecondsThenOptionallyAPoint)
{
    PlaythroughLegs legs;
    std::string error;
    // Five words: hold, HUD, 8, 0.5 and 0.3. The seconds stand first, so the point is found in
    // numbers[1] and numbers[2], one place later than a tap's.
    ASSERT_TRUE(ParsePlaythroughLegs("launch\nleg walk\n  hold HUD 8 0.5 0.3\n", "legs.txt", legs, error)) << error;
    const PlaythroughStep& step = legs.launches[0].legs[0].steps[0];
    EXPECT_EQ(step.verb, PlaythroughStep::kHold);
    EXPECT_EQ(step.name, "HUD");
    EXPECT_EQ(step.numbers[0], 8);
    EXPECT_EQ(step.numbers[1], 0.5);
    EXPECT_EQ(step.numbers[2], 0.3);
}

// A run of quick taps takes the number of taps and the frames from one press to the next, then
// a point as a tap does; a single tap is a run of one.
TEST(PlaythroughLegs, TapsTakeACountAndTheirFramesThenOptionallyAPoint)
{
    PlaythroughLegs legs;
    std::string error;
    // Three runs and a plain tap. Behind the object, the count and the frames, the runs have 0, 3
    // and 2 words left, and by that number the parser tells no point, DX DY DZ and FX FY apart.
    ASSERT_TRUE(ParsePlaythroughLegs("launch\nleg talk\n  taps characterA 2 6\n  taps \"characterA > Head\" 3 9 0 0.3 0\n"
                                     "  taps HUD 1 2 0.5 0.25\n  tap characterA\n",
        "legs.txt", legs, error))
        << error;
    const std::vector<PlaythroughStep>& steps = legs.launches[0].legs[0].steps;
    ASSERT_EQ(steps.size(), 4u);
    // A run has no verb of its own; it shows only in taps and tapFrames.
    EXPECT_EQ(steps[0].verb, PlaythroughStep::kTap);
    EXPECT_EQ(steps[0].name, "characterA");
    EXPECT_EQ(steps[0].taps, 2);
    EXPECT_EQ(steps[0].tapFrames, 6);
    // With neither form of point given, the flag is false and offsets is empty.
    EXPECT_FALSE(steps[0].hasNumbers);
    EXPECT_TRUE(steps[0].offsets.empty());
    EXPECT_EQ(steps[1].name, "characterA > Head");
    EXPECT_EQ(steps[1].taps, 3);
    EXPECT_EQ(steps[1].offsets, (std::vector<double> { 0, 0.3, 0 }));
    EXPECT_TRUE(steps[2].hasNumbers);
    EXPECT_EQ(steps[2].numbers[1], 0.25);
    // The tap line does not set this; 1 is the field's own default.
    EXPECT_EQ(steps[3].taps, 1);

    // The first two rows fail on the number of words: one stops short of its frames, the other has
    // a single extra number, which is neither FX FY nor DX DY DZ. The next three fail on the
    // limits or on the fraction, and the last on a word that is no number.
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        { "taps characterA 2", "legs.txt:3: taps takes an object, a number of taps and the frames between them, then optionally FX FY or DX DY DZ" },
        { "taps characterA 2 6 0.5", "legs.txt:3: taps takes an object, a number of taps and the frames between them, then optionally FX FY or DX DY DZ" },
        { "taps characterA 0 6", "legs.txt:3: taps takes 1 or more taps, 2 or more frames apart" },
        { "taps characterA 2 1", "legs.txt:3: taps takes 1 or more taps, 2 or more frames apart" },
        { "taps characterA 2.5 6", "legs.txt:3: taps takes 1 or more taps, 2 or more frames apart" },
        { "taps characterA 2 6 up 0", "legs.txt:3: taps' FX FY must be numbers" },
    };
    for (const auto& testCase : cases)
    {
        // The failing parses get a result of their own, since steps refers into legs and a parse
        // resets the object it is given.
        PlaythroughLegs bad;
        EXPECT_FALSE(ParsePlaythroughLegs(std::string("launch\nleg a\n") + testCase.line + "\n", "legs.txt", bad, error)) << testCase.line;
        // All rows share error, which works because each failing parse overwrites it.
        EXPECT_EQ(error, testCase.error) << testCase.line;
    }
}

// Each malformed line fails with the file, its line and the cause; the good lines before it
// are no excuse.
TEST(PlaythroughLegs, MalformedLineFailsWithFileAndLine)
{
    const struct
    {
        // In these literals \\n is the backslash and the n of a preset-bytes escape, while \n ends
        // a line of the text.
        const char* text;
        // Compared in full, so a change to the wording of a cause in the parser has to be made
        // here too.
        const char* error;
    } cases[] = {
        { "", "legs.txt: no launch" },
        { "leg a\n", "legs.txt:1: 'leg' before the first launch" },
        { "launch\nwait 1\n", "legs.txt:2: 'wait' outside a leg" },
        { "launch again\n", "legs.txt:1: launch takes fresh, metal and one of force-gfx-direct, force-gfx-st and force-gfx-mt, each once" },
        { "launch metal fresh metal\n", "legs.txt:1: launch takes fresh, metal and one of force-gfx-direct, force-gfx-st and force-gfx-mt, each once" },
        { "launch force-gfx-st force-gfx-mt\n", "legs.txt:1: launch takes fresh, metal and one of force-gfx-direct, force-gfx-st and force-gfx-mt, each once" },
        { "launch\nleg a\n\njump 3\n", "legs.txt:4: unknown step 'jump'" },
        { "launch\nleg a\nwait soon\n", "legs.txt:3: wait takes seconds, not below 0" },
        { "launch\nleg a\nwait -1\n", "legs.txt:3: wait takes seconds, not below 0" },
        { "launch\nleg a\ntap\n", "legs.txt:3: tap takes an object, then optionally FX FY or DX DY DZ" },
        { "launch\nleg a\ntap Lantern 0.5\n", "legs.txt:3: tap takes an object, then optionally FX FY or DX DY DZ" },
        { "launch\nleg a\ntap Lantern 0 0 0 0\n", "legs.txt:3: tap takes an object, then optionally FX FY or DX DY DZ" },
        { "launch\nleg a\ntap Lantern 0 up 0\n", "legs.txt:3: tap's DX DY DZ must be numbers" },
        { "launch\nleg a\ntap \"Main Camera\n", "legs.txt:3: a quote is not closed" },
        { "launch\nleg a\npng out/a.png\n", "legs.txt:3: png takes one file name without folders" },
        { "launch\nleg a\nexpect\n", "legs.txt:3: expect needs what to check" },
        { "launch\nleg a\nexpect weather sunny\n", "legs.txt:3: unknown expectation 'weather'" },
        { "launch\nleg a\nexpect stage 3.5\n", "legs.txt:3: stage takes one whole number" },
        { "launch\nleg a\nexpect slot 9\n", "legs.txt:3: slot takes a slot number and a whole number" },
        { "launch\nleg a\nexpect pref progress0 many\n", "legs.txt:3: pref takes a key and a whole number or none" },
        { "launch\nleg a\nexpect scene\n", "legs.txt:3: scene takes one name" },
        { "launch\nleg a\nexpect captions\n", "legs.txt:3: captions takes a text" },
        { "launch\nleg a\nexpect no-writes now\n", "legs.txt:3: no-writes takes no argument" },
        { "launch\nleg a\nexpect event story_16 area\n", "legs.txt:3: event parameter 'area' is not KEY=VALUE" },
        { "launch\nleg a\nhold Exit91\n", "legs.txt:3: hold takes an object and seconds, not below 0, then optionally FX FY" },
        { "launch\nleg a\nhold HUD 2 0.5\n", "legs.txt:3: hold takes an object and seconds, not below 0, then optionally FX FY" },
        { "launch\nleg a\nhold HUD 2 low 0.5\n", "legs.txt:3: hold's FX FY must be numbers" },
        { "launch\nleg a\nmark\n", "legs.txt:3: mark takes one object" },
        { "launch\nleg a\nexpect near Player Spawn1\n", "legs.txt:3: near takes two objects and a distance" },
        { "launch\nleg a\nexpect mixer effectsVolume loud\n", "legs.txt:3: mixer takes a parameter and a number" },
        { "launch\nleg a\nexpect still\n", "legs.txt:3: still takes one name" },
        { "launch\nleg a\nexpect particles Flame Sparks\n", "legs.txt:3: particles takes one name" },
        { "launch\nleg a\npreset stage 3\n", "legs.txt:3: preset comes before the launch's first leg" },
        { "launch\npreset stage\n", "legs.txt:2: preset takes a key and a whole number" },
        { "launch\npreset stage 2.5\n", "legs.txt:2: preset takes a key and a whole number" },
        { "launch\nleg a\nexpect count SurfaceChunk\n", "legs.txt:3: count takes a name and a whole number" },
        { "launch\nleg a\nexpect mesh SurfaceChunk 3\n", "legs.txt:3: mesh takes an object, a vertex count and a triangle count" },
        { "launch\nleg a\nexpect swings \"Player > FootL\" 0.2\n", "legs.txt:3: swings takes a bone, a distance and seconds above 0" },
        { "launch\nleg a\nexpect swings \"Player > FootL\" 0.2 0\n", "legs.txt:3: swings takes a bone, a distance and seconds above 0" },
        { "launch\nleg a\nexpect walks far\n", "legs.txt:3: walks takes no argument" },
        { "launch\nleg a\nterminate now\n", "legs.txt:3: terminate takes no argument" },
        { "launch\nleg a\nkill\nwait 1\n", "legs.txt:4: nothing follows kill in its launch" },
        { "launch\nleg a\nkill\nleg b\n", "legs.txt:4: nothing follows kill in its launch" },
        { "launch\npreset-bytes\n", "legs.txt:2: preset-bytes takes a text with \\n, \\t, \\\\ and \\xNN escapes" },
        { "launch\npreset-bytes ab\\x4\n", "legs.txt:2: preset-bytes takes a text with \\n, \\t, \\\\ and \\xNN escapes" },
        { "launch\npreset-bytes ab\\q\n", "legs.txt:2: preset-bytes takes a text with \\n, \\t, \\\\ and \\xNN escapes" },
        { "launch\npreset-bytes ab\\\n", "legs.txt:2: preset-bytes takes a text with \\n, \\t, \\\\ and \\xNN escapes" },
        { "launch\npreset stage 3\npreset-bytes x\n", "legs.txt:3: preset and preset-bytes do not mix in one launch" },
        { "launch\nleg a\npreset-bytes x\n", "legs.txt:3: preset-bytes comes before the launch's first leg" },
        { "launch\nleg a\nexpect font-size StatusText big\n", "legs.txt:3: font-size takes an object and a whole number" },
        { "launch\nleg a\nexpect saved all\n", "legs.txt:3: saved takes no argument" },
        { "launch\nleg a\nexpect log-once\n", "legs.txt:3: log-once takes a text" },
        { "launch\nleg a\nexpect enabled characterB\n", "legs.txt:3: enabled takes an object and a class" },
        { "launch\nleg a\nawait Stage19 6\n", "legs.txt:3: await takes scene, a scene name and seconds" },
    };
    for (const auto& testCase : cases)
    {
        // Both are new for each row. As error starts empty, a parse that failed without setting it
        // would show up as a mismatch.
        PlaythroughLegs legs;
        std::string error;
        // The input is printed on failure; without it a failing row could not be told from its
        // neighbours.
        EXPECT_FALSE(ParsePlaythroughLegs(testCase.text, "legs.txt", legs, error)) << testCase.text;
        EXPECT_EQ(error, testCase.error) << testCase.text;
    }
}

// A damaged preference file put in place, the checks of a resumed game, and a launch that ends in
// a kill, after which the next launch goes on.
TEST(PlaythroughLegs, PresetBytesKillAndResumeChecks)
{
    PlaythroughLegs legs;
    std::string error;
    ASSERT_TRUE(ParsePlaythroughLegs("launch fresh\n"
                                     "preset-bytes VorelUserDefaults 1\\ni 9:progress0 \\x01\\t\\\\x  \n"
                                     "leg a\n"
                                     "  expect log-once is damaged; starting\n"
                                     "  expect saved\n"
                                     "  expect font-size StatusText 8\n"
                                     "  expect slot 121 0\n"
                                     "  expect disabled characterB ProximityAnimator\n"
                                     "  kill\n"
                                     "launch\n"
                                     "leg b\n"
                                     "  wait 1\n",
                                     "legs.txt", legs, error))
        << error;
    ASSERT_EQ(legs.launches.size(), 2u);
    const PlaythroughLaunch& first = legs.launches[0];
    EXPECT_TRUE(first.hasPresetBytes);
    EXPECT_EQ(first.presetBytes, std::string("VorelUserDefaults 1\ni 9:progress0 \x01\t\\x"));
    EXPECT_TRUE(first.killed);
    // The kill is a step as well as the launch's flag, so it counts as the sixth.
    ASSERT_EQ(first.legs[0].steps.size(), 6u);
    EXPECT_EQ(first.legs[0].steps[0].verb, PlaythroughStep::kExpectLogOnce);
    // The rest of the line in one piece, semicolon included; log-once does not split its text.
    EXPECT_EQ(first.legs[0].steps[0].text, "is damaged; starting");
    EXPECT_EQ(first.legs[0].steps[1].verb, PlaythroughStep::kExpectSaved);
    EXPECT_EQ(first.legs[0].steps[2].name, "StatusText");
    EXPECT_EQ(first.legs[0].steps[2].numbers[0], 8);
    EXPECT_EQ(first.legs[0].steps[3].numbers[0], 121);
    EXPECT_EQ(first.legs[0].steps[4].verb, PlaythroughStep::kExpectDisabled);
    EXPECT_EQ(first.legs[0].steps[4].name, "characterB");
    // The class goes to text because name holds the object.
    EXPECT_EQ(first.legs[0].steps[4].text, "ProximityAnimator");
    EXPECT_EQ(first.legs[0].steps[5].verb, PlaythroughStep::kKill);
    // killed and hasPresetBytes belong to one launch, so the second starts with both false.
    EXPECT_FALSE(legs.launches[1].killed);
    EXPECT_FALSE(legs.launches[1].hasPresetBytes);
}

// The shade checks: two points of one frame, or an object against the shade remembered of it, and
// the ground between two points without a seam; a malformed one fails with its cause.
TEST(PlaythroughLegs, ShadeAndDarkerChecks)
{
    PlaythroughLegs legs;
    std::string error;
    // darker stands here in both its forms. The parser does not check that a shade line comes
    // before the form without points; it only keeps the steps in file order.
    ASSERT_TRUE(ParsePlaythroughLegs("launch\n"
                                     "leg a\n"
                                     "  expect darker Player -0.5 0.2 than 1.5 -0.5\n"
                                     "  shade Player\n"
                                     "  expect darker Player\n"
                                     "  expect lighter Lens 1 0 than 0 1\n"
                                     "  expect no-seam Player 0.3 -0.1 to 0.3 -2.5\n",
                                     "legs.txt", legs, error))
        << error;
    const std::vector<PlaythroughStep>& steps = legs.launches[0].legs[0].steps;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].verb, PlaythroughStep::kExpectDarker);
    EXPECT_EQ(steps[0].name, "Player");
    // X Z of the one point, then X Z of the other; the word than between them is not stored.
    EXPECT_EQ(steps[0].offsets, (std::vector<double> { -0.5, 0.2, 1.5, -0.5 }));
    EXPECT_EQ(steps[1].verb, PlaythroughStep::kShade);
    EXPECT_EQ(steps[1].name, "Player");
    EXPECT_EQ(steps[2].verb, PlaythroughStep::kExpectDarker);
    // Being empty marks the form without points, since the verb is the same as in steps[0].
    EXPECT_TRUE(steps[2].offsets.empty());
    EXPECT_EQ(steps[3].verb, PlaythroughStep::kExpectLighter);
    // lighter goes through the same reader as darker, so only the verb differs.
    EXPECT_EQ(steps[3].offsets, (std::vector<double> { 1, 0, 0, 1 }));
    EXPECT_EQ(steps[4].verb, PlaythroughStep::kExpectNoSeam);
    EXPECT_EQ(steps[4].name, "Player");
    // These points are joined by to and not by than, but are stored in the same order.
    EXPECT_EQ(steps[4].offsets, (std::vector<double> { 0.3, -0.1, 0.3, -2.5 }));

    // darker Player 0 0 1 0 0 has the right eight words but a 1 where than belongs, and 0 0 than 1
    // has only seven. The rows with low and far have the right shape and fail later, on the
    // number, so their cause is another one. The no-seam row with than shows that the two joining
    // words cannot be swapped.
    const std::pair<const char*, const char*> malformed[] = {
        { "launch\nleg a\nshade\n", "legs.txt:3: shade takes one object" },
        { "launch\nleg a\nexpect darker\n", "legs.txt:3: darker takes an object, then optionally X Z than X Z" },
        { "launch\nleg a\nexpect darker Player 0 0 1 0 0\n", "legs.txt:3: darker takes an object, then optionally X Z than X Z" },
        { "launch\nleg a\nexpect darker Player 0 0 than 1\n", "legs.txt:3: darker takes an object, then optionally X Z than X Z" },
        { "launch\nleg a\nexpect darker Player low 0 than 1 0\n", "legs.txt:3: darker's points are numbers X Z" },
        { "launch\nleg a\nexpect lighter Player 0 0 than\n", "legs.txt:3: lighter takes an object, then optionally X Z than X Z" },
        { "launch\nleg a\nexpect no-seam Player\n", "legs.txt:3: no-seam takes an object and X Z to X Z" },
        { "launch\nleg a\nexpect no-seam Player 0 0 than 1 0\n", "legs.txt:3: no-seam takes an object and X Z to X Z" },
        { "launch\nleg a\nexpect no-seam Player 0 0 to 1 far\n", "legs.txt:3: no-seam's points are numbers X Z" },
    };
    for (const auto& [text, cause] : malformed)
    {
        // Parses into the legs used above, which resets it and leaves steps dangling, so checks on
        // steps have to stand before this loop.
        EXPECT_FALSE(ParsePlaythroughLegs(text, "legs.txt", legs, error)) << text;
        EXPECT_EQ(error, cause) << text;
    }
}

// A turn of the device and the checks of what the screen shows: a PNG row without the
// background, an object on screen, two UI objects apart, a UI object shown, what an object draws
// showing, two objects' bounds touching, an object lit; each malformed form fails with its cause.
TEST(PlaythroughLegs, RotationAndScreenChecks)
{
    PlaythroughLegs legs;
    std::string error;
    // no-background stands here with a row and without one, and the lit line has a quoted name
    // among its objects.
    ASSERT_TRUE(ParsePlaythroughLegs("launch\n"
                                     "leg a\n"
                                     "  rotate 3\n"
                                     "  expect no-background 0.45\n"
                                     "  expect on-screen Exit12\n"
                                     "  expect apart MusicKnob MusicLabel\n"
                                     "  expect shown StatusText\n"
                                     "  expect no-background\n"
                                     "  expect shows Flower(Clone)\n"
                                     "  expect touching Head BodyD\n"
                                     "  expect lit CaveWallEast \"Gift Shelf\"\n",
                                     "legs.txt", legs, error))
        << error;
    const std::vector<PlaythroughStep>& steps = legs.launches[0].legs[0].steps;
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0].verb, PlaythroughStep::kRotate);
    EXPECT_EQ(steps[0].numbers[0], 3);
    EXPECT_EQ(steps[1].verb, PlaythroughStep::kExpectNoBackground);
    EXPECT_EQ(steps[1].numbers[0], 0.45);
    // The flag tells a row from the whole frame and the number cannot: without a row numbers[0] is
    // 0, which is itself a valid row.
    EXPECT_TRUE(steps[1].hasNumbers);
    EXPECT_EQ(steps[2].verb, PlaythroughStep::kExpectOnScreen);
    EXPECT_EQ(steps[2].name, "Exit12");
    EXPECT_EQ(steps[3].verb, PlaythroughStep::kExpectApart);
    EXPECT_EQ(steps[3].name, "MusicKnob");
    // apart and touching keep their second object in other, as near does.
    EXPECT_EQ(steps[3].other, "MusicLabel");
    EXPECT_EQ(steps[4].verb, PlaythroughStep::kExpectShown);
    EXPECT_EQ(steps[4].name, "StatusText");
    EXPECT_EQ(steps[5].verb, PlaythroughStep::kExpectNoBackground);
    EXPECT_FALSE(steps[5].hasNumbers) << "the whole frame";
    EXPECT_EQ(steps[6].verb, PlaythroughStep::kExpectShows);
    // Parentheses mean nothing to the splitter, so this name is one word without quotes.
    EXPECT_EQ(steps[6].name, "Flower(Clone)");
    EXPECT_EQ(steps[7].verb, PlaythroughStep::kExpectTouching);
    EXPECT_EQ(steps[7].name, "Head");
    EXPECT_EQ(steps[7].other, "BodyD");
    EXPECT_EQ(steps[8].verb, PlaythroughStep::kExpectLit);
    // Two items, not three: the quotes keep Gift Shelf together and are not stored.
    EXPECT_EQ(steps[8].items, std::vector<std::string>({ "CaveWallEast", "Gift Shelf" }));

    // rotate is tried just past both ends of its range, with a fraction inside it and with no
    // number, and one cause serves all four. no-background fails once on its range and once on a
    // second argument.
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        { "rotate 5", "legs.txt:3: rotate takes an orientation, 1 to 4" },
        { "rotate 0", "legs.txt:3: rotate takes an orientation, 1 to 4" },
        { "rotate 2.5", "legs.txt:3: rotate takes an orientation, 1 to 4" },
        { "rotate", "legs.txt:3: rotate takes an orientation, 1 to 4" },
        { "expect no-background 1.5", "legs.txt:3: no-background takes nothing (the whole frame) or a row, 0 to 1 of the height from the top" },
        { "expect no-background 0.1 0.2", "legs.txt:3: no-background takes nothing (the whole frame) or a row, 0 to 1 of the height from the top" },
        { "expect on-screen", "legs.txt:3: on-screen takes one name" },
        { "expect lit", "legs.txt:3: lit takes one or more objects" },
        { "expect apart MusicKnob", "legs.txt:3: apart takes two objects" },
        { "expect shown StatusText TitleText", "legs.txt:3: shown takes one name" },
        { "expect shows", "legs.txt:3: shows takes one name" },
        { "expect touching Head", "legs.txt:3: touching takes two objects" },
    };
    for (const auto& testCase : cases)
    {
        // Parses into legs again, so steps is no longer valid from the first row on.
        EXPECT_FALSE(ParsePlaythroughLegs(std::string("launch\nleg a\n") + testCase.line + "\n", "legs.txt", legs, error)) << testCase.line;
        EXPECT_EQ(error, testCase.error) << testCase.line;
    }
}

TEST(PlaythroughLegs, UnreadableFileFailsWithItsName)
{
    PlaythroughLegs legs;
    std::string error;
    // The folder does not exist, so opening fails before anything is parsed.
    EXPECT_FALSE(LoadPlaythroughLegs("/nonexistent/legs.txt", legs, error));
    // The error starts with the path as it was passed in and has no line number, since no line was
    // read.
    EXPECT_EQ(error, "/nonexistent/legs.txt: cannot be read");
}
