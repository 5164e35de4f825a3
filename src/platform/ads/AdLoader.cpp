/*
 * Turns the address of a VAST document into a playable advert or a failure. Each load has a chain
 * that is handed from step to step: Read fetches a document, Take checks and parses it, and Use
 * either returns to Read for a wrapper's target or passes the clip to the media cache. LoadFile
 * joins at Take with a response built from the disk. Tracking addresses are made absolute as they
 * are gathered, so those of several documents can share one list.
 */
#include "platform/ads/AdLoader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/net/AddressReference.h"
#include "engine/net/FileAddress.h"
#include "platform/ads/VastReader.h"

namespace platform::ads {

// One load in progress: the wrappers read so far and what they asked to be told.
struct AdLoader::Chain {
    Callback onDone;
    int wrappers = 0;
    AdCreative gathered;
};

namespace {

// An address that cannot be resolved is left out; it does not fail the load.
void AddResolved(const std::string& base, const std::vector<std::string>& addresses,
                 std::vector<std::string>& into) {
    for (const std::string& address : addresses)
        if (std::string resolved = engine::ResolveReference(base, address); !resolved.empty())
            into.push_back(std::move(resolved));
}

void AddTracking(const std::string& base, const VastAd& ad, AdCreative& into) {
    AddResolved(base, ad.impressions, into.impressions);
    AddResolved(base, ad.errors, into.errors);
    // Impressions and errors belong to the ad itself and are gathered even without a linear part;
    // clicks and events are found only inside it.
    if (!ad.linear) return;
    AddResolved(base, ad.linear->tracking.clickTracking, into.clickTracking);
    for (const auto& [event, address] : ad.linear->tracking.events)
        if (std::string resolved = engine::ResolveReference(base, address); !resolved.empty())
            into.events.emplace(event, std::move(resolved));
}

// The clip to play: an MP4 file, progressive ones first (a streamed one needs a player this game does
// not have), in document order otherwise.
const VastMediaFile* PickMedia(const VastLinear& linear) {
    const VastMediaFile* best = nullptr;
    for (const VastMediaFile& file : linear.mediaFiles) {
        if (file.type != "video/mp4") continue;
        // Only a progressive file displaces an earlier choice, and only a choice that is not
        // progressive: of streaming A, progressive B and progressive C, B is picked. With no MP4
        // the result is null.
        if (!best || (file.delivery == "progressive" && best->delivery != "progressive")) best = &file;
    }
    return best;
}

// The timeout is recognised by the wording of the client's error, so this depends on that text
// containing "timed out".
bool TimedOut(const engine::HttpResponse& reply) {
    return !reply.Arrived() && reply.error.find("timed out") != std::string::npos;
}

}  // namespace

AdLoader::AdLoader(engine::MainThreadQueue& queue, std::shared_ptr<engine::HttpClient> http,
                   std::shared_ptr<AdTracker> tracker, MediaCache& media, Options options)
    : queue_(queue), http_(std::move(http)), tracker_(std::move(tracker)), media_(media), options_(options) {}

void AdLoader::Load(const std::string& address, Callback onDone) {
    auto chain = std::make_shared<Chain>();
    chain->onDone = std::move(onDone);
    Read(std::move(chain), address);
}

void AdLoader::LoadFile(const std::filesystem::path& document, Callback onDone) {
    // The file is presented as an HTTP response, status 200 or an error text, so that Take applies
    // the same checks to both sources.
    engine::HttpResponse reply;
    std::ifstream in(document, std::ios::binary);
    if (in.is_open()) reply.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        reply.error = "cannot read " + document.string();
    } else {
        reply.status = 200;
    }
    // Answered on the frame after, as a reply of the HTTP client would be.
    queue_.Expect();
    queue_.PostExpected([this, alive = std::weak_ptr<bool>(alive_), document, reply = std::move(reply),
                         onDone = std::move(onDone)]() mutable {
        // The flag expires with the loader, so it is tested before anything reached through
        // `this`. The other callbacks here do the same.
        if (alive.expired()) return;
        auto chain = std::make_shared<Chain>();
        chain->onDone = std::move(onDone);
        Take(std::move(chain), engine::AddressOfFile(document), reply);
    });
}

void AdLoader::Read(std::shared_ptr<Chain> chain, const std::string& address) {
    engine::HttpRequest request;
    request.url = address;
    request.timeout = options_.documentTimeout;
    request.followRedirects = true;
    http_->Send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_), chain = std::move(chain),
                                     address](const engine::HttpResponse& reply) mutable {
        if (alive.expired()) return;
        Take(std::move(chain), address, reply);
    });
}

void AdLoader::Take(std::shared_ptr<Chain> chain, const std::string& address,
                    const engine::HttpResponse& reply) {
    // Use counts a wrapper before reading its target, so zero means this is the document the load
    // began with.
    const bool wrapped = chain->wrappers > 0;
    if (!reply.Arrived() || reply.status < 200 || reply.status > 299) {
        const std::string why = reply.Arrived() ? "HTTP " + std::to_string(reply.status) : reply.error;
        Fail(chain,
             TimedOut(reply) ? VastErrorCode::WrapperTimeout
             : wrapped       ? VastErrorCode::WrapperError
                             : VastErrorCode::Undefined,
             "VAST " + address + ": " + why);
        return;
    }
    // Checked before parsing; a body of exactly the limit is still accepted.
    if (reply.body.size() > options_.maxDocumentBytes) {
        Fail(chain, VastErrorCode::XmlParsing, "VAST " + address + " is larger than the limit");
        return;
    }
    VastDocument document;
    try {
        document = VastReader::Read(reply.body);
    } catch (const VastError& error) {
        Fail(chain, error.code(), "VAST " + address + ": " + error.what());
        return;
    }
    if (document.ads.empty()) {
        // A document without an ad can still name error addresses, which join those of the
        // wrappers before Fail tells them all.
        AddResolved(address, document.errors, chain->gathered.errors);
        Fail(chain, VastErrorCode::NoAdAfterWrapper, "VAST " + address + " holds no ad (no fill)");
        return;
    }
    // The document ends with this call, so Use must copy whatever it keeps from the ad.
    Use(std::move(chain), address, document.ads.front());
}

void AdLoader::Use(std::shared_ptr<Chain> chain, const std::string& address, const VastAd& ad) {
    // Gathered before any check below, so a failure in this ad is reported to its own error
    // addresses too.
    AddTracking(address, ad, chain->gathered);
    if (ad.kind == VastAd::Kind::Wrapper) {
        // Counted first, then compared: wrappers one to five go on and the sixth fails. This also
        // ends a chain of wrappers that point at each other.
        if (++chain->wrappers > kMaxWrappers) {
            Fail(chain, VastErrorCode::WrapperLimit,
                 "VAST " + address + ": more than " + std::to_string(kMaxWrappers) + " wrappers");
            return;
        }
        const std::string next = engine::ResolveReference(address, ad.adTagUri);
        if (next.empty()) {
            Fail(chain, VastErrorCode::WrapperError, "VAST " + address + ": bad VASTAdTagURI " + ad.adTagUri);
            return;
        }
        Read(std::move(chain), next);
        return;
    }
    if (!ad.linear) {
        Fail(chain, VastErrorCode::Trafficking, "VAST " + address + ": the ad has no linear video");
        return;
    }
    // A player ends an advert by its stated length: one without any could never be closed.
    if (ad.linear->durationSeconds <= 0.0) {
        Fail(chain, VastErrorCode::LinearError, "VAST " + address + ": the video's Duration is zero");
        return;
    }
    const VastMediaFile* media = PickMedia(*ad.linear);
    // No MP4 and an address that cannot be resolved both leave this empty, so one check covers
    // them and `media` is not null after it.
    const std::string clip = media ? engine::ResolveReference(address, media->url) : std::string();
    if (clip.empty()) {
        Fail(chain, VastErrorCode::NoSupportedMedia, "VAST " + address + ": no MP4 clip to play");
        return;
    }
    AdCreative& creative = chain->gathered;
    creative.adId = ad.id;
    creative.adSystem = ad.adSystem;
    creative.title = ad.adTitle;
    creative.width = media->width;
    creative.height = media->height;
    creative.durationSeconds = ad.linear->durationSeconds;
    creative.skipOffsetSeconds = ad.linear->skipOffsetSeconds;
    // By the URL rules an empty reference stands for the base itself, so a missing click-through
    // stays empty and does not turn into the document's address.
    creative.clickThrough = ad.linear->clickThrough.empty()
                                ? std::string()
                                : engine::ResolveReference(address, ad.linear->clickThrough);
    media_.Fetch(clip, [this, alive = std::weak_ptr<bool>(alive_), chain](MediaCache::Result result) {
        if (alive.expired()) return;
        if (!result.file) {
            // The media cache's own code is passed on, so the error addresses learn why the clip
            // failed.
            Fail(chain, result.code, result.error);
            return;
        }
        chain->gathered.mediaFile = *result.file;
        Result loaded;
        loaded.creative = std::move(chain->gathered);
        chain->onDone(std::move(loaded));
    });
}

// Tells the gathered error addresses first, then answers the caller. Callers must return right
// after it, as the chain's one answer has been given.
void AdLoader::Fail(const std::shared_ptr<Chain>& chain, VastErrorCode code, const std::string& error) {
    VastMacros macros;
    macros.errorCode = code;
    tracker_->Ping(chain->gathered.errors, macros);
    Result failed;
    failed.code = code;
    failed.error = error;
    chain->onDone(std::move(failed));
}

}  // namespace platform::ads
