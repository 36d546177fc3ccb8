// Waiting for a window inside a GoogleTest test. Qt's QTRY_ macros report to QtTest, which
// a GoogleTest run never hears: a QTRY_ that times out returns from the test silently.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Lets the window work until `actual == expected` or `ms` have passed, then checks it.
#define EXPECT_EQ_WITHIN(ms, actual, expected)                         \
  do {                                                                 \
    (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms); \
    EXPECT_EQ(actual, expected);                                       \
  } while (0)
#define ASSERT_EQ_WITHIN(ms, actual, expected)                         \
  do {                                                                 \
    (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms); \
    ASSERT_EQ(actual, expected);                                       \
  } while (0)
#define EXPECT_EQ_SOON(actual, expected) EXPECT_EQ_WITHIN(5000, actual, expected)
// Lets the window work until `condition` holds or `ms` have passed, then checks it.
#define EXPECT_TRUE_WITHIN(ms, condition)                   \
  do {                                                      \
    (void)QTest::qWaitFor([&] { return (condition); }, ms); \
    EXPECT_TRUE(condition) << #condition;                   \
  } while (0)
#define EXPECT_TRUE_SOON(condition) EXPECT_TRUE_WITHIN(5000, condition)
