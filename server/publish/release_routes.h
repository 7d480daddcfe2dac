#pragma once
// The address of the release file that "init" announces: served from the open file (release_file.h),
// whole or as one byte range (a client resumes a download), in pieces; any other name under the
// release prefix, or a server without a release, answers 404.

#include "server/http/http_exchange.h"
#include "server/publish/release_file.h"

#include <vector>

namespace server {

class ReleaseRoutes {
public:
    // `release` may be null; it outlives the routes.
    explicit ReleaseRoutes(const ReleaseFile* release) : release_(release) {}

    std::vector<HttpRoute> routes();

private:
    void serve(const HttpRequest& request, HttpResponse& response);

    const ReleaseFile* release_;
};

} // namespace server
