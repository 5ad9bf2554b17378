/*
 * Checks arrays of several dimensions from the outside: their memory layout, the identity and
 * names of their classes, survival of their elements through a collection, the failures for bad
 * input, and calls by invocation. The layout checks read raw byte offsets, while the others go
 * through the typed views and the C interface. One-dimensional arrays appear alongside, since they
 * share the same record but carry no bounds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
class OrvaneMultiArrayTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }

    static OrvaneMethod* ArrayMethod(const char* name)
    {
        // The same count of -1 is passed for get_Rank, which takes no parameter, and GetLength,
        // which takes one.
        return const_cast<OrvaneMethod*>(OrvaneFindMethod(OrvaneClassOf<OrvaneArray>(), name, -1));
    }
};

TEST_F(OrvaneMultiArrayTests, TwoDimensions_KeepBoundsTotalLengthAndRowMajorElements)
{
    OrvaneMultiArrayOf<int32_t, 2>* grid = OrvaneNewMultiArrayOf<int32_t>(2, 3);
    for (int32_t row = 0; row < 2; ++row)
    {
        for (int32_t column = 0; column < 3; ++column)
            grid->At(row, column) = row * 10 + column;
    }

    // Read by byte offset, not by field name, so that a moved field fails the test: bounds at 16,
    // total length at 24, elements from 32.
    const OrvaneArrayBounds* bounds = ValueAt<const OrvaneArrayBounds*>(grid, 16);
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds[0].length, 2);
    EXPECT_EQ(bounds[1].length, 3);
    EXPECT_EQ(bounds[0].lowerBound, 0);
    EXPECT_EQ(bounds[1].lowerBound, 0);
    EXPECT_EQ(ValueAt<int64_t>(grid, 24), 6);
    EXPECT_EQ(ValueAt<int32_t>(grid, 32), 0);
    // The element number is row * 3 + column, so [0, 2] is 2, [1, 0] is 3 and [1, 2] is 5, each
    // four bytes wide.
    EXPECT_EQ(ValueAt<int32_t>(grid, 32 + 4 * 2), 2);       // [0, 2]
    EXPECT_EQ(ValueAt<int32_t>(grid, 32 + 4 * 3), 10);      // [1, 0]
    EXPECT_EQ(ValueAt<int32_t>(grid, 32 + 4 * 5), 12);      // [1, 2]
    EXPECT_EQ(orvane_array_length(grid), 6u);
    EXPECT_EQ(grid->get_Rank(), 2);
    EXPECT_EQ(grid->GetLength(0), 2);
    EXPECT_EQ(grid->GetLength(1), 3);
}

TEST_F(OrvaneMultiArrayTests, ArrayClassesOfEachRank_AreDistinctAndNamed)
{
    OrvaneClass* element = OrvaneClassOf<int32_t>();
    OrvaneClass* flat = orvane_array_class_get(element, 1);
    OrvaneClass* square = orvane_array_class_get(element, 2);
    OrvaneClass* cube = orvane_array_class_get(element, 3);
    ASSERT_NE(square, nullptr);
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(square, flat);
    // Asking again must give the same pointer, since classes are compared by address.
    EXPECT_EQ(orvane_array_class_get(element, 2), square);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((OrvaneClassOf<OrvaneMultiArrayOf<int32_t, 2>>()), square);
    EXPECT_EQ(OrvaneNewMultiArrayOf<int32_t>(1, 1)->klass, square);
    // A name has one comma fewer than the rank has dimensions.
    EXPECT_EQ(OrvaneClassFullName(square), "System.Int32[,]");
    EXPECT_EQ(OrvaneClassFullName(cube), "System.Int32[,,]");
    EXPECT_EQ(orvane_class_get_name(square), std::string("Int32[,]"));
    EXPECT_EQ(orvane_type_get_kind(orvane_class_get_type(square)), kOrvaneTypeMultiArray);
    EXPECT_EQ(orvane_type_get_kind(orvane_class_get_type(flat)), kOrvaneTypeArray);
    EXPECT_EQ(orvane_type_get_class_or_element_class(orvane_class_get_type(square)), element);
    EXPECT_EQ(orvane_array_element_size(square), 4);
    EXPECT_FALSE(OrvaneIsAssignable(flat, square));
    EXPECT_FALSE(OrvaneIsAssignable(square, cube));
    // 0 and 33 lie just outside the permitted ranks of 1 to 32.
    EXPECT_EQ(orvane_array_class_get(element, 0), nullptr);
    EXPECT_EQ(orvane_array_class_get(element, 33), nullptr);
    EXPECT_EQ(orvane_array_class_get(nullptr, 2), nullptr);
}

TEST_F(OrvaneMultiArrayTests, ReferenceElements_KeepTheirObjectsThroughCollection)
{
    OrvaneMultiArrayOf<OrvaneString*, 2>* names = OrvaneNewMultiArrayOf<OrvaneString*>(3, 2);
    EXPECT_TRUE(orvane_class_has_references(names->klass));
    names->At(2, 1) = OrvaneNewString("corner");
    // Once the local is cleared, the handle refers to the array and the array to the string, so
    // the string has to be found through the array's elements.
    uint32_t handle = orvane_gchandle_new(names, false);
    names = nullptr;
    orvane_gc_collect();
    auto* kept = static_cast<OrvaneMultiArrayOf<OrvaneString*, 2>*>(orvane_gchandle_get_target(handle));
    EXPECT_EQ(OrvaneStringToUTF8(kept->At(2, 1)), "corner");
    orvane_gchandle_free(handle);
}

TEST_F(OrvaneMultiArrayTests, BadIndicesDimensionsAndLengths_RaiseManagedExceptions)
{
    OrvaneMultiArrayOf<float, 2>* grid = OrvaneNewMultiArrayOf<float>(2, 3);
    const int64_t tooFew[] = { 1 };
    // INT64_MAX / 2 times 4 does not fit in 64 bits, so the count fails before any memory is
    // requested.
    const int64_t huge[] = { INT64_MAX / 2, 4 };
    const int64_t negative[] = { 2, -1 };
    // In a 2 by 3 grid the first bad row is 2 and the first bad column is 3; -1 covers the lower
    // end.
    EXPECT_EQ(RaisedExceptionClass([&] { grid->At(2, 0) = 1; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { grid->At(0, 3) = 1; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { grid->At(-1, 0) = 1; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { grid->GetLength(2); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { grid->GetLength(-1); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedExceptionClass([&] { OrvaneArrayElementIndex(grid, tooFew, 1); }), "System.ArgumentException");
    // A negative length and a count that does not fit raise different exceptions, although the Try
    // form below answers null for both.
    EXPECT_EQ(RaisedExceptionClass([&] { OrvaneNewMultiArray(OrvaneClassOf<float>(), negative, 2); }), "System.OverflowException");
    EXPECT_EQ(RaisedExceptionClass([&] { OrvaneNewMultiArray(OrvaneClassOf<float>(), huge, 2); }), "System.OutOfMemoryException");
    EXPECT_EQ(OrvaneTryNewMultiArray(OrvaneClassOf<float>(), negative, 2), nullptr);
    EXPECT_EQ(OrvaneTryNewMultiArray(OrvaneClassOf<float>(), huge, 2), nullptr);
    EXPECT_EQ(OrvaneTryNewMultiArray(OrvaneClassOf<float>(), huge, 0), nullptr);
}

TEST_F(OrvaneMultiArrayTests, EmptyDimensionAndOneDimension_BehaveAsArrays)
{
    // 4 * 0 elements is a valid, empty array: it still has bounds and reports 4 for its first
    // dimension, but no index pair is in range.
    OrvaneMultiArrayOf<int32_t, 2>* empty = OrvaneNewMultiArrayOf<int32_t>(4, 0);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->GetLength(0), 4);
    EXPECT_EQ(RaisedExceptionClass([&] { empty->At(0, 0); }), "System.IndexOutOfRangeException");

    OrvaneArrayOf<int32_t>* flat = OrvaneNewArrayOf<int32_t>(5);
    EXPECT_EQ(flat->bounds, nullptr);
    EXPECT_EQ(flat->get_Rank(), 1);
    EXPECT_EQ(flat->GetLength(0), 5);
    const int64_t lengths[] = { 5 };
    // Rank 1 must give the plain array form, marked by null bounds, even when requested through
    // the multi-dimensional function.
    EXPECT_EQ(OrvaneNewMultiArray(OrvaneClassOf<int32_t>(), lengths, 1)->bounds, nullptr);
}

TEST_F(OrvaneMultiArrayTests, RankAndGetLength_AreReachableByInvoke)
{
    // Three different lengths, so the answer 4 can only come from dimension 1.
    OrvaneMultiArrayOf<double, 3>* cube = OrvaneNewMultiArrayOf<double>(2, 4, 5);
    OrvaneObject* exception = nullptr;
    OrvaneObject* rank = orvane_runtime_invoke(ArrayMethod("get_Rank"), cube, nullptr, &exception);
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(orvane_object_unbox(rank)), 3);

    int32_t dimension = 1;
    // Holds the address of dimension, so the later assignment of 3 changes the argument without
    // rebuilding this array.
    void* arguments[] = { &dimension };
    OrvaneObject* length = orvane_runtime_invoke(ArrayMethod("GetLength"), cube, arguments, &exception);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(orvane_object_unbox(length)), 4);

    dimension = 3;
    // The first dimension past the end: invocation answers null and hands the exception back
    // through the last parameter instead of throwing.
    EXPECT_EQ(orvane_runtime_invoke(ArrayMethod("GetLength"), cube, arguments, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(OrvaneClassFullName(exception->klass), "System.IndexOutOfRangeException");
}
}
