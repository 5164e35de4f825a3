#pragma once

#include <stdexcept>
#include <string>

namespace server {

// A refused request, thrown by the rules of any surface and turned into that surface's error body by its
// wire layer. `status` is the HTTP status, `name` the surface's own error name ("AccountNotFound",
// "NOT_FOUND", "INVALID_ID_TOKEN"), `number` the numeric code where the surface has one. Throwing it
// inside a database transaction rolls the transaction back. `field` names the request field at fault,
// where there is one.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string name, const std::string& message, int number = 0, std::string field = {})
        : std::runtime_error(message),
          status(status),
          name(std::move(name)),
          number(number),
          field(std::move(field)) {}

    int status;
    std::string name;
    int number;
    std::string field;
};

}  // namespace server
