#pragma once

// Runs a QCoro task to completion inside a QtTest function. QtTest's macros cannot be used inside a
// coroutine, so a test runs the task here and asserts afterwards. Unlike QCoro's own wait helper, a task that
// throws ends the loop and its exception is rethrown here, so the test fails instead of hanging.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "StateTimeout.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace qv::test {

namespace detail {

template <typename T> struct Outcome
{
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

// Shared ownership and a guarded loop pointer keep a task that outlives a timed-out runTask safe.
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome, QPointer<QEventLoop> loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace(true);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (loop)
        loop->quit();
}

} // namespace detail

template <typename T> T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::milliseconds(stateTimeoutMs))
{
    QEventLoop loop;
    auto outcome = std::make_shared<detail::Outcome<T>>();
    auto driver = detail::drive<T>(std::move(task), outcome, QPointer<QEventLoop>(&loop));
    if (!outcome->done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("The task did not finish in time.");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Runs the task and returns the exception it ended with, or nullptr when it succeeded.
template <typename T>
std::exception_ptr runTaskForError(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::milliseconds(stateTimeoutMs))
{
    try {
        runTask(std::move(task), timeout);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Runs the task and returns the exception of type E it threw; fails when it threw nothing or
// something else.
template <typename E, typename T>
E runTaskExpecting(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::milliseconds(stateTimeoutMs))
{
    const std::exception_ptr error = runTaskForError(std::move(task), timeout);
    if (!error)
        throw std::runtime_error("The task succeeded, but a failure was expected.");
    try {
        std::rethrow_exception(error);
    } catch (const E& expected) {
        return expected;
    }
}

} // namespace qv::test
