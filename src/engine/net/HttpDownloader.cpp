/*
 * Wraps each download in one HTTP request and turns the reply into a result with either data or an
 * error, on top of the client's own callback rules.
 */
#include "engine/net/HttpDownloader.h"

namespace engine {

HttpDownloader::HttpDownloader(std::shared_ptr<HttpClient> client, Options options)
    : client_(std::move(client)), options_(options) {}

void HttpDownloader::Get(std::string url, Callback onDone) {
    HttpRequest request;
    request.url = url;
    request.timeout = options_.timeout;
    request.followRedirects = true;
    HttpClient::Callback answer;
    // Without a callback `answer` stays empty, which the client skips.
    if (onDone) {
        answer = [url = std::move(url), onDone = std::move(onDone)](HttpResponse response) {
            DownloadResult result;
            result.url = url;
            result.status = response.status;
            if (!response.Arrived()) {
                result.error = std::move(response.error);
            } else if (response.status < 200 || response.status > 299) {
                // A 404 gives "HTTP error 404" and no data, even when the reply had a body.
                result.error = "HTTP error " + std::to_string(response.status);
            } else {
                result.data.assign(response.body.begin(), response.body.end());
            }
            onDone(result);
        };
    }
    client_->Send(std::move(request), std::move(answer));
}

}  // namespace engine
