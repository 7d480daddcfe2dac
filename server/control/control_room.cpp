#include "server/control/control_room.h"

#include "clock/rate_pacer.h"
#include "server/plain_answers.h"
#include "server/routes.h"
#include "text/number.h"

#include <algorithm>

namespace server {
namespace {

bool isProtocolPath(std::string_view path) {
    return std::find(kProtocolPaths.begin(), kProtocolPaths.end(), path) != kProtocolPaths.end();
}

// The file's byte the body starts at: the first of the range a 206 answer names ("bytes 100-199/1000").
uint64_t bodyStartBytes(const HttpResponse& response) {
    if (response.status != 206) {
        return 0;
    }
    for (const auto& [name, value] : response.headers) {
        constexpr std::string_view kUnit = "bytes ";
        if (name == "Content-Range" && value.starts_with(kUnit)) {
            const std::string_view range = std::string_view(value).substr(kUnit.size());
            const auto first = text::readWholeNumber(range.substr(0, range.find('-')), 0, INT64_MAX);
            return first ? static_cast<uint64_t>(*first) : 0;
        }
    }
    return 0;
}

// Fails at the file's byte `limitBytes`, as a connection that breaks there.
BodyReader cutShort(BodyReader reader, uint64_t startBytes, uint64_t limitBytes) {
    return
        [reader = std::move(reader), startBytes, limitBytes](uint64_t offset, char* buffer, size_t capacity) {
            const uint64_t position = startBytes + offset;
            if (position >= limitBytes) {
                return BodyPiece{BodyPiece::Kind::Fail};
            }
            return reader(offset, buffer,
                          static_cast<size_t>(std::min<uint64_t>(capacity, limitBytes - position)));
        };
}

// At most `bytesPerSecond`, as a slow network.
BodyReader paced(BodyReader reader, uint64_t bytesPerSecond) {
    auto pacer = std::make_shared<clocks::RatePacer>(clocks::systemClock(), 1);
    pacer->setLimit(static_cast<int64_t>(bytesPerSecond));
    return [reader = std::move(reader), pacer](uint64_t offset, char* buffer, size_t capacity) {
        if (const int64_t waitMs = pacer->waitMs(); waitMs > 0) {
            return BodyPiece{BodyPiece::Kind::Wait, 0, waitMs};
        }
        const int64_t piece = pacer->pieceBytes(static_cast<int64_t>(capacity));
        const BodyPiece read = reader(offset, buffer, static_cast<size_t>(piece));
        if (read.kind == BodyPiece::Kind::Bytes) {
            pacer->sent(static_cast<int64_t>(read.bytes));
        }
        return read;
    };
}

} // namespace

ControlRoom::ControlRoom(const ControlSettings& settings, Lottery& lottery,
                         const std::vector<std::unique_ptr<Relay>>& relays)
    : settings_(settings), protocolFaults_(settings.faults),
      routes_(lottery, relays, settings.relayAskLimit, counter_, cutOnDemand_) {}

void ControlRoom::watch(ProtocolService& protocol) {
    if (settings_.faults != Faults{}) {
        protocol.setShaper(protocolFaults_);
    }
    if (settings_.testControl) {
        protocol.setCallObserver([this](const std::string& name) { counter_.add(name); });
    }
}

void ControlRoom::setDeadlinesHook(HttpDeadlines deadlines, ControlRoutes::DeadlinesHook hook) {
    routes_.setDeadlinesHook(deadlines, std::move(hook));
}

std::vector<HttpRoute> ControlRoom::wrap(std::vector<HttpRoute> routes) {
    if (!active()) {
        return routes;
    }
    for (HttpRoute& route : routes) {
        route.handler = wrapped(route);
    }
    if (settings_.testControl) {
        auto control = routes_.routes();
        routes.insert(routes.end(), control.begin(), control.end());
    }
    return routes;
}

HttpHandler ControlRoom::wrapNotFound(HttpHandler notFound) {
    if (!active()) {
        return notFound;
    }
    return [this, notFound = std::move(notFound)](const HttpRequest& request, HttpResponse& response) {
        if (before(request, response)) {
            notFound(request, response);
        }
    };
}

bool ControlRoom::before(const HttpRequest& request, HttpResponse& response) {
    const Faults& faults = settings_.faults;
    if (settings_.testControl) {
        counter_.countRequest(request.path);
    }
    response.holdBackMs = faults.delayMs;
    if (faults.cut || cutOnDemand_) {
        response.closeUnanswered = true;
        return false;
    }
    return true;
}

HttpHandler ControlRoom::wrapped(const HttpRoute& route) {
    const Faults& faults = settings_.faults;
    if (isProtocolPath(route.path)) {
        return [this, &faults, handler = route.handler](const HttpRequest& request, HttpResponse& response) {
            if (!before(request, response)) {
                return;
            }
            if (faults.htmlPage && !request.bodyTooLarge) {
                answerErrorPage(response);
            } else if (faults.emptyBody && !request.bodyTooLarge) {
                response.setContent("", kJsonType);
            } else {
                handler(request, response);
            }
        };
    }
    if (route.path == kReleasePrefix) {
        return [this, &faults, handler = route.handler](const HttpRequest& request, HttpResponse& response) {
            if (!before(request, response)) {
                return;
            }
            if (faults.release404) {
                answerNotFound(response);
                return;
            }
            handler(request, response);
            shapeRelease(response);
        };
    }
    return [this, handler = route.handler](const HttpRequest& request, HttpResponse& response) {
        if (before(request, response)) {
            handler(request, response);
        }
    };
}

void ControlRoom::shapeRelease(HttpResponse& response) const {
    const Faults& faults = settings_.faults;
    if (!response.reader) {
        return;
    }
    if (faults.releaseSlowBytesPerSecond > 0) {
        response.reader = paced(std::move(response.reader), faults.releaseSlowBytesPerSecond);
    }
    if (faults.releaseTruncateBytes) {
        response.reader =
            cutShort(std::move(response.reader), bodyStartBytes(response), *faults.releaseTruncateBytes);
    }
}

} // namespace server
