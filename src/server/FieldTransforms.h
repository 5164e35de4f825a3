#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

// The field transforms of a commit's write, applied to stored fields after the write's update: they
// read the value the field holds at that moment, inside the commit's transaction, so concurrent
// increments never lose one.
namespace server::field_transforms {

// Applies one transform ({fieldPath, increment|maximum|minimum|setToServerValue|appendMissingElements|
// removeAllFromArray}) to `fields` and returns its transform result. `commitUs` is the request time.
// Throws ApiError INVALID_ARGUMENT for an unknown or malformed transform.
nlohmann::json Apply(nlohmann::json& fields, const nlohmann::json& transform, std::int64_t commitUs);

}  // namespace server::field_transforms
