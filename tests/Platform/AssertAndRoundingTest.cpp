/*
 * Checks that a failed assertion throws an exception carrying its source position, and how the two
 * rounding functions treat fractions.
 */
#include "KestAssert.h"
#include "KestRounding.h"

#include <gtest/gtest.h>

#include <string>

TEST(Assertion, FailureNamesFileAndLine)
{
    try {
        KEST_ASSERT(1 + 1 == 3);
        FAIL() << "the assertion did not throw";
    } catch (const EAssertionFailure &Failure) {
        const std::string Message = Failure.what();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(Message.rfind("Assertion failure", 0), 0u) << Message;
        EXPECT_NE(Message.find("AssertAndRoundingTest.cpp"), std::string::npos) << Message;
        EXPECT_NE(Message.find(std::to_string(Failure.GetLine())), std::string::npos) << Message;
        EXPECT_GT(Failure.GetLine(), 0);
    }
    EXPECT_NO_THROW(KEST_ASSERT(true));
}

TEST(Rounding, HalvesGoToEven)
{
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    struct Case { double Value; int Expected; };
    const Case Cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {0.49999, 0}, {0.50001, 1}, {-0.50001, -1}, {4.0, 4}, {91.65, 92}, {51.2, 51},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(RoundHalfEven(C.Value), C.Expected) << C.Value;
    // Truncation drops the fraction towards zero.
    EXPECT_EQ(Trunc(-1.5), -1);
    EXPECT_EQ(Trunc(1.99), 1);
}
