/*
 * Turns request bodies, headers and fields into checked values, and failures into error responses.
 * Guarded wraps a handler body, so the readers here can throw the ApiError that an ErrorStyle
 * builds and leave the writing of it to the wrapper. The field readers share one rule: an absent
 * or null field gives the fallback, and a wrong type throws.
 */
#include "server/HttpSupport.h"

#include "server/Database.h"
#include "server/ServerLog.h"

namespace server::http {

void Reply(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    // Invalid UTF-8 inside a string is written as U+FFFD; with the default strict handler, dump
    // would throw instead.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                         "application/json; charset=UTF-8");
}

Json JsonBody(const httplib::Request& request, const ErrorStyle& style) {
    // An empty body counts as {}, so a call whose fields are all optional may send nothing.
    if (request.body.empty()) return Json::object();
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded()) throw style.badRequest("the request body is not JSON");
    if (!body.is_object()) throw style.badRequest("the request body must be a JSON object");
    return body;
}

httplib::Params FormBody(const std::string& text) {
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    return params;
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kScheme = "Bearer ";
    // The scheme is matched with its exact case, and "Bearer " with nothing after it gives an
    // empty token too.
    if (header.size() <= kScheme.size() || header.compare(0, kScheme.size(), kScheme) != 0) return {};
    return header.substr(kScheme.size());
}

httplib::Server::Handler Guarded(const ErrorStyle& style,
                                 std::function<void(const httplib::Request&, httplib::Response&)> body) {
    // The style is captured by reference, so it must outlive the returned handler; the body is
    // moved in and owned by it.
    return [&style, body = std::move(body)](const httplib::Request& request, httplib::Response& response) {
        try {
            body(request, response);
        } catch (const ApiError& error) {
            style.write(response, error);
        } catch (const DatabaseBusy& error) {
            Log(request.method + " " + request.path + ": " + error.what());
            style.write(response, style.unavailable("the database is busy; try again"));
        } catch (const CommitUnknown& error) {
            Log(request.method + " " + request.path + ": " + error.what());
            style.write(response, style.unknownOutcome("the outcome of the commit is unknown"));
        } catch (const nlohmann::json::exception& error) {
            // This clause must stay ahead of std::exception, its base class, or a wrongly typed
            // value would be answered as an internal error.
            style.write(response, style.badRequest(std::string("malformed request: ") + error.what()));
        } catch (const std::exception& error) {
            Log(request.method + " " + request.path + " failed: " + error.what());
            style.write(response, style.internal("internal error"));
        }
    };
}

std::string Text(const Json& object, const char* name, const ErrorStyle& style, const std::string& fallback) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw style.badRequest(std::string(name) + " must be a string");
    return it->get<std::string>();
}

bool Flag(const Json& object, const char* name, const ErrorStyle& style, bool fallback) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) throw style.badRequest(std::string(name) + " must be true or false");
    return it->get<bool>();
}

std::int64_t Integer(const Json& object, const char* name, const ErrorStyle& style, std::int64_t fallback) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_number_integer()) throw style.badRequest(std::string(name) + " must be an integer");
    // 9223372036854775808 is parsed as an unsigned integer and passes the check above, but would
    // turn negative as an int64.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        throw style.badRequest(std::string(name) + " is out of range");
    }
    return it->get<std::int64_t>();
}

}  // namespace server::http
