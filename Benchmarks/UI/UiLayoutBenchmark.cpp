// One forced layout pass over a vertical group of 200 horizontal groups of five elements each,
// beside a straightforward two-pass recursion over the same rectangles that calls the groups and
// elements directly (no component look-ups, no pooled lists); the pass must stay within 2x of it.
// Both sides must leave identical rectangles, which the program checks before it measures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/layout/LayoutElement.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"
#include "managed/ui-package/layout/UiLinearLayoutGroup.h"

namespace
{
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using VorelEngine::UI::HorizontalLayoutGroup;
using VorelEngine::UI::LayoutElement;
using VorelEngine::UI::UiLayoutRebuilder;
using VorelEngine::UI::VerticalLayoutGroup;

constexpr int kRows = 200;
constexpr int kElementsPerRow = 5;
// Highest accepted ratio of the forced pass's time to the direct recursion's.
constexpr double kLimit = 2.0;

struct Row
{
    // Plain pointers that own nothing; they are usable until the scene destroys its canvas.
    HorizontalLayoutGroup* group;
    std::vector<LayoutElement*> elements;
};

// The rectangles under a screen canvas, made for one benchmark and destroyed after it.
struct Scene
{
    InstanceID canvas = 0;
    VerticalLayoutGroup* column = nullptr;
    std::vector<Row> rows;

    Scene()
    {
        GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", "Canvas", nullptr);
        // The ID is kept rather than the pointer, so the destructor can ask whether the object
        // still exists.
        canvas = canvasObject->GetInstanceID();
        static_cast<UI::Canvas*>(canvasObject->QueryComponentByType(&UI::Canvas::s_TypeRecord))->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
        column = MakeRect(canvasObject, Vector2 { 600.0f, 4000.0f })->get_gameObject()->AddComponent<VerticalLayoutGroup>();
        column->set_Spacing(2.0f);
        // MakeRect takes a native parent, so the managed object is traced back to its native one
        // through the cached pointer. The rows below do the same.
        auto* columnObject = static_cast<GameObject*>(static_cast<Object*>(column->get_gameObject()->m_CachedPtr));
        for (int r = 0; r < kRows; ++r)
        {
            Row row;
            row.group = MakeRect(columnObject, Vector2 { 600.0f, 20.0f })->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
            row.group->set_Spacing(3.0f);
            row.group->set_ChildAlignment(4);
            auto* rowObject = static_cast<GameObject*>(static_cast<Object*>(row.group->get_gameObject()->m_CachedPtr));
            for (int e = 0; e < kElementsPerRow; ++e)
            {
                LayoutElement* element = MakeRect(rowObject, Vector2 { 10.0f, 10.0f })->get_gameObject()->AddComponent<LayoutElement>();
                // Sizes vary so that a misplaced element shows up in the comparison. Ideal widths
                // in a row are 40, 45, 50, 55 and 60, which is 250, or 262 with four gaps of 3,
                // inside the row's initial 600. Ideal heights cycle from 12 to 18 with the row
                // number.
                element->set_LeastWidth(static_cast<float>(10 + e));
                element->set_IdealWidth(static_cast<float>(40 + 5 * e));
                element->set_IdealHeight(static_cast<float>(12 + r % 7));
                row.elements.push_back(element);
            }
            rows.push_back(row);
        }
        // Forced here so that this update falls outside the timed loops.
        VorelEngine::Canvas::ForceUpdateCanvases();
    }
    ~Scene()
    {
        // The rest of the scene is parented below the canvas, so this is the one object destroyed
        // explicitly. If the ID no longer resolves, the destruction is skipped.
        if (Object* object = Object::IDToPointer(canvas))
            DestroyObjectImmediate(object);
        VorelEngine::Canvas::ForceUpdateCanvases();
    }

    static RectTransform* MakeRect(GameObject* parent, Vector2 size)
    {
        GameObject* made = CreateGameObject("Element", "RectTransform", nullptr);
        // Passing false keeps the local values instead of preserving the world position. The size
        // is set afterwards, once the rectangle has its final parent.
        made->QueryTransform()->SetParent(parent->QueryTransform(), false);
        auto* rect = reinterpret_cast<VorelEngine::GameObject*>(GetOrCreateScriptingWrapper(made))->GetComponent<RectTransform>();
        rect->set_sizeDelta(size);
        return rect;
    }

    RectTransform* Root() { return column->GetRectTransform(); }

    // The straightforward pass: each axis measured children first, then arranged parents first.
    void DirectPass()
    {
        // The horizontal axis is measured and arranged completely before the vertical one starts,
        // so vertical measuring can rely on final widths.
        for (int axis = 0; axis < 2; ++axis)
        {
            for (Row& row : rows)
            {
                // Elements come before their row and rows before the column, because a group adds
                // up what its children have already reported. The other order would use totals
                // from an earlier pass.
                for (LayoutElement* element : row.elements)
                    axis == 0 ? element->MeasureHorizontal() : element->MeasureVertical();
                axis == 0 ? row.group->MeasureHorizontal() : row.group->MeasureVertical();
            }
            axis == 0 ? column->MeasureHorizontal() : column->MeasureVertical();
            // Arranging runs the other way: the column places the rows first, then each row
            // divides the space it was given. A row arranged earlier would work from its old
            // rectangle.
            axis == 0 ? column->ArrangeHorizontal() : column->ArrangeVertical();
            for (Row& row : rows)
                axis == 0 ? row.group->ArrangeHorizontal() : row.group->ArrangeVertical();
        }
    }

    // Anchored positions and size deltas of every rectangle below the column.
    std::vector<Vector2> Rectangles()
    {
        // The order is fixed, with a row's position and size followed by those of its five
        // elements, so two snapshots can be compared index by index. That makes 200 * 12 = 2400
        // values.
        std::vector<Vector2> values;
        for (Row& row : rows)
        {
            values.push_back(row.group->GetRectTransform()->get_anchoredPosition());
            values.push_back(row.group->GetRectTransform()->get_sizeDelta());
            for (LayoutElement* element : row.elements)
            {
                auto* rect = static_cast<RectTransform*>(element->get_transform());
                values.push_back(rect->get_anchoredPosition());
                values.push_back(rect->get_sizeDelta());
            }
        }
        return values;
    }

    // Overwrites the row sizes and element positions, so that the second pass has to produce them
    // again and cannot match merely because the first pass's values were still there.
    void Scramble()
    {
        for (Row& row : rows)
        {
            row.group->GetRectTransform()->set_sizeDelta(Vector2 { 1.0f, 1.0f });
            for (LayoutElement* element : row.elements)
                static_cast<RectTransform*>(element->get_transform())->set_anchoredPosition(Vector2 { 7.0f, 7.0f });
        }
    }
};

bool SameRectangles(const std::vector<Vector2>& a, const std::vector<Vector2>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Exact comparison without a tolerance: both sides should run the same arithmetic, so even
        // a rounding difference counts as a mismatch.
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    }
    return true;
}

void DirectRecursion(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.DirectPass();
    // Counts 200 * 6 = 1200 rectangles per pass, the rows and their elements; the column is left
    // out.
    state.SetItemsProcessed(state.iterations() * kRows * (kElementsPerRow + 1));
}

void ForceRebuildNow(benchmark::State& state)
{
    // The scene is built before the loop and destroyed after it, so neither is timed.
    Scene scene;
    for (auto _ : state)
        UiLayoutRebuilder::ForceRebuildNow(scene.Root());
    state.SetItemsProcessed(state.iterations() * kRows * (kElementsPerRow + 1));
}

void Start()
{
    // Must come before the scene, whose construction already goes through managed wrappers and
    // components.
    RegisterAllInternalCalls();
    Scene scene;
    scene.DirectPass();
    // The snapshot is a copy, so it survives the scrambling and the second pass over the same
    // scene.
    const std::vector<Vector2> direct = scene.Rectangles();
    scene.Scramble();
    UiLayoutRebuilder::ForceRebuildNow(scene.Root());
    if (!SameRectangles(direct, scene.Rectangles()))
    {
        std::fprintf(stderr, "The forced pass and the direct recursion left different rectangles.\n");
        std::exit(1);
    }
}

void PrintLimits(const MedianCollector& times)
{
    // Names the baseline first, as registered below. If the direct pass took 1000 microseconds,
    // the forced one could take 2000.
    times.PrintRatioWithinLimit("vertical group of 200 horizontal groups of 5", "DirectRecursion", "ForceRebuildNow", kLimit);
}
}

BENCHMARK(DirectRecursion)->Unit(benchmark::kMicrosecond);
BENCHMARK(ForceRebuildNow)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    // The equality check also builds and destroys a whole scene of its own, so the benchmarks
    // start with fresh ones.
    program.afterStart = Start;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
