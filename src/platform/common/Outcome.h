#pragma once

#include <cassert>
#include <functional>
#include <utility>
#include <variant>

#include "platform/common/ServiceError.h"

namespace platform {

// The answer of one service operation: a value or the error that prevented it.
template <class T>
class Outcome {
public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Outcome(ServiceError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return state_.index() == 0; }
    const T& Value() const {
        assert(Ok() && "Outcome::Value on a failed outcome: check Ok() first");
        return std::get<0>(state_);
    }
    T& Value() {
        assert(Ok() && "Outcome::Value on a failed outcome: check Ok() first");
        return std::get<0>(state_);
    }
    const ServiceError& Error() const {
        assert(!Ok() && "Outcome::Error on a successful outcome: check Ok() first");
        return std::get<1>(state_);
    }

private:
    std::variant<T, ServiceError> state_;
};

// The result of an operation that answers nothing but success.
struct EmptyResult {};

template <class T>
using SuccessCallback = std::function<void(const T&)>;
using FailureCallback = std::function<void(const ServiceError&)>;

}  // namespace platform
