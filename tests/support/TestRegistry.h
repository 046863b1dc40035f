#pragma once

// Several QtTest classes share one executable per area. Each test file registers its class with
// QV_TEST_CLASS; the executable runs the class named by its first argument (all when none is
// given), passing the remaining arguments to QtTest.

#include "StateTimeout.h"

#include <functional>
#include <memory>

#include <QObject>
#include <QTest>

namespace qv::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
bool registerTestClass(const char* name, TestFactory factory);

} // namespace qv::test

#define QV_TEST_CLASS(Class)                                                                                           \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool qvRegistered##Class                                                                    \
        = ::qv::test::registerTestClass(#Class, [] { return std::unique_ptr<QObject>(new Class); });                   \
    }

// QtTest waits five seconds by default, which a busy machine can overrun.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), ::qv::test::stateTimeoutMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), ::qv::test::stateTimeoutMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), ::qv::test::stateTimeoutMs)
