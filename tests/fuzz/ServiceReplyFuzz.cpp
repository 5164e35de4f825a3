#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/network/AccountWire.h"
#include "platform/network/BackendWire.h"
#include "platform/network/DocumentWire.h"
#include "platform/network/GraphWire.h"
#include "platform/network/WireJson.h"

namespace network = platform::network;

namespace {

// Runs a reader that may refuse the reply; anything but a refusal (a crash, another exception) is a
// fault.
template <class Read>
void Refusable(Read&& read) {
    try {
        read();
    } catch (const network::WireFormatError&) {
    }
}

}  // namespace

// Any bytes, as the body of any service's reply with any of a few statuses, give an answer or a clear
// failure; a document read from them writes back to the same fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::HttpResponse response;
    response.body.assign(reinterpret_cast<const char*>(data), size);
    for (const long status : {200L, 400L, 409L, 503L}) {
        response.status = status;
        using namespace platform::backend;
        namespace backend = network::backendwire;
        (void)backend::ReadReply<LoginResult>(response);
        (void)backend::ReadReply<GetAccountInfoResult>(response);
        (void)backend::ReadReply<GetLeaderboardResult>(response);
        (void)backend::ReadReply<GetFriendsListResult>(response);
        (void)network::documentwire::ReadReply(response);
        (void)network::documentwire::ErrorOf(response);
        (void)network::accountwire::ReadReply(response);
    }
    nlohmann::json body;
    try {
        body = network::ParseWireJson(response.body);
    } catch (const network::WireFormatError&) {
        return 0;
    }
    namespace documents = network::documentwire;
    Refusable([&] { (void)documents::DecodeBatchGet(body); });
    Refusable([&] { (void)documents::DecodeDocument(body, "id"); });
    Refusable([&] {
        const platform::docdb::DocMap fields = documents::DecodeFields(body);
        if (documents::DecodeFields(documents::EncodeFields(fields)) != fields) std::abort();
    });
    Refusable([&] { (void)network::accountwire::DecodeGrant(body); });
    Refusable([&] { (void)network::accountwire::DecodeRefresh(body); });
    Refusable([&] { (void)network::accountwire::DecodeLookup(body); });
    Refusable([&] { (void)network::graphwire::ErrorIn(body); });
    Refusable([&] { (void)network::graphwire::DecodeDeviceCode(body); });
    Refusable([&] { (void)network::graphwire::DecodeGrant(body); });
    return 0;
}
