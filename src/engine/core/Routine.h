#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/Time.h"

namespace engine {

// A resumable step sequence written as a C++20 coroutine. The owner's scheduler resumes it once per frame
// after Update; each co_await names what it waits for:
//   co_await NextFrame{};                    resume next frame
//   co_await WaitForSeconds{1.0f};           scaled time: stands still while timeScale is 0
//   co_await WaitForSecondsRealtime{1.0f};   real time
//   co_await WaitUntil{[&] { return ok; }};  a condition, tested once per frame
//   co_await reply;                          a Reply<T> that a platform completion resolves
//   co_await OtherRoutine();                 a nested routine, stepped in place
class Routine {
public:
    using Condition = std::function<bool(const Time&)>;

    struct promise_type {
        Condition wait;
        const Time* clock = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        template <class Awaitable>
        auto await_transform(Awaitable&& awaitable);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Runs the routine until its next wait if what it waits for has come. Returns false once it has
    // finished. An exception thrown inside the routine is rethrown here.
    bool Step(const Time& time);
    bool Done() const { return !handle_ || handle_.done(); }

private:
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

struct NextFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> condition;
};

// The pending answer of an asynchronous call: the completion calls Resolve on the main thread and the
// routine awaiting it resumes on the next frame with the value.
template <class T>
class Reply {
public:
    Reply() : state_(std::make_shared<std::optional<T>>()) {}
    void Resolve(T value) const { *state_ = std::move(value); }
    bool Ready() const { return state_->has_value(); }
    const T& Value() const { return **state_; }

private:
    std::shared_ptr<std::optional<T>> state_;
};

namespace detail {

// What a routine is suspended on: the scheduler calls the condition each frame and resumes when true.
struct ConditionAwaiter {
    Routine::promise_type& promise;
    Routine::Condition condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) { promise.wait = std::move(condition); }
    void await_resume() const noexcept {}
};

template <class T>
struct ReplyAwaiter {
    Routine::promise_type& promise;
    Reply<T> reply;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) {
        promise.wait = [r = reply](const Time&) { return r.Ready(); };
    }
    const T& await_resume() const { return reply.Value(); }
};

constexpr double kClockEpsilon = 1e-6;

template <class A>
struct IsReply : std::false_type {};
template <class T>
struct IsReply<Reply<T>> : std::true_type {
    using type = T;
};

}  // namespace detail

template <class Awaitable>
auto Routine::promise_type::await_transform(Awaitable&& awaitable) {
    using A = std::decay_t<Awaitable>;
    const Time& now = *clock;
    if constexpr (std::is_same_v<A, NextFrame>) {
        return detail::ConditionAwaiter{*this, [](const Time&) { return true; }};
    } else if constexpr (std::is_same_v<A, WaitForSeconds>) {
        const double until = now.time + awaitable.seconds;
        return detail::ConditionAwaiter{
            *this, [until](const Time& t) { return t.time + detail::kClockEpsilon >= until; }};
    } else if constexpr (std::is_same_v<A, WaitForSecondsRealtime>) {
        const double until = now.unscaledTime + awaitable.seconds;
        return detail::ConditionAwaiter{
            *this, [until](const Time& t) { return t.unscaledTime + detail::kClockEpsilon >= until; }};
    } else if constexpr (std::is_same_v<A, WaitUntil>) {
        return detail::ConditionAwaiter{*this, [c = awaitable.condition](const Time&) { return c(); }};
    } else if constexpr (std::is_same_v<A, Routine>) {
        static_assert(!std::is_lvalue_reference_v<Awaitable>,
                      "co_await takes a Routine by value: co_await Child() or co_await std::move(routine)");
        auto child = std::make_shared<Routine>(std::forward<Awaitable>(awaitable));
        // The child runs its first step at once, like a routine that is started.
        if (!child->Step(now)) return detail::ConditionAwaiter{*this, [](const Time&) { return true; }};
        return detail::ConditionAwaiter{*this, [child](const Time& t) { return !child->Step(t); }};
    } else {
        static_assert(detail::IsReply<A>::value, "co_await takes NextFrame, a wait, a Routine or a Reply");
        return detail::ReplyAwaiter<typename detail::IsReply<A>::type>{*this, awaitable};
    }
}

}  // namespace engine
