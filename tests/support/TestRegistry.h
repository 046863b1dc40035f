#pragma once

// Several QtTest classes share one executable per area. Each test file registers its class with
// QV_TEST_CLASS; the executable runs the class named by its first argument (all when none is
// given), passing the remaining arguments to QtTest.

#include <functional>
#include <memory>

#include <QObject>

namespace qv::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
bool registerTestClass(const char* name, TestFactory factory);

} // namespace qv::test

#define QV_TEST_CLASS(Class)                                                                                           \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool qvRegistered##Class                                                                    \
        = ::qv::test::registerTestClass(#Class, [] { return std::unique_ptr<QObject>(new Class); });                   \
    }
