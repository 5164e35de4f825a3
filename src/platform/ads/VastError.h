#pragma once

#include <stdexcept>
#include <string>

namespace platform::ads {

// The error codes of the VAST standard that this network reports to an advert's `Error` addresses.
enum class VastErrorCode {
    XmlParsing = 100,
    SchemaValidation = 101,
    VersionNotSupported = 102,
    Trafficking = 200,
    WrapperError = 300,
    WrapperTimeout = 301,
    WrapperLimit = 302,
    NoAdAfterWrapper = 303,
    LinearError = 400,
    FileNotFound = 401,
    MediaTimeout = 402,
    NoSupportedMedia = 403,
    MediaUnplayable = 405,
    Undefined = 900,
};

// A document or an advert that cannot be used, with the code to report and a text to log.
class VastError : public std::runtime_error {
public:
    VastError(VastErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
    VastErrorCode code() const { return code_; }

private:
    VastErrorCode code_;
};

}  // namespace platform::ads
