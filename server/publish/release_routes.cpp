/*
 * Serves one file at its exact name under the release prefix, in full or as a single byte range.
 * serve settles the status, headers and body length first, then gives the HTTP layer a reader that
 * fetches each piece from the open file, so the body need not be held in memory whole. The reader
 * refers to the ReleaseFile, which must therefore outlive the answers still being sent.
 */
#include "server/publish/release_routes.h"

#include "server/http/byte_range.h"
#include "server/plain_answers.h"
#include "server/routes.h"

#include <algorithm>

namespace server {
namespace {

// The most that one call of the reader gives, however large the buffer offered.
constexpr uint64_t kReleasePieceBytes = 64 * 1024;

// Reads the file from byte `first` on; the HTTP layer stops at the body's length.
BodyReader releaseReader(const ReleaseFile& release, uint64_t first) {
    return [&release, first](uint64_t offset, char* buffer, size_t capacity) {
        // The offset counts from the start of the body, not of the file: for a range beginning at
        // byte 1000, body offset 24 is file byte 1024.
        const uint64_t position = first + offset;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(capacity, kReleasePieceBytes));
        const int64_t count = release.read(position, buffer, wanted);
        // Reaching the end counts as a failure too. The body's length was promised from the size
        // at opening, so running out early means that the file has shrunk since.
        if (count <= 0) {
            return BodyPiece{BodyPiece::Kind::Fail};
        }
        return BodyPiece{BodyPiece::Kind::Bytes, static_cast<size_t>(count)};
    };
}

} // namespace

std::vector<HttpRoute> ReleaseRoutes::routes() {
    return {prefixRoute("GET", kReleasePrefix, [this](const HttpRequest& request, HttpResponse& response) {
        serve(request, response);
    })};
}

void ReleaseRoutes::serve(const HttpRequest& request, HttpResponse& response) {
    if (release_ == nullptr || request.path != std::string(kReleasePrefix) + release_->fileName()) {
        answerNotFound(response);
        return;
    }
    const uint64_t size = release_->sizeBytes();
    const auto rangeHeader = request.header("Range");
    const ByteRange range = rangeHeader ? parseByteRange(*rangeHeader, size) : ByteRange{};
    response.headers.emplace_back("Accept-Ranges", "bytes");
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", contentRange(range, size));
        response.setContent("416 请求的范围超出文件长度", kTextType);
        return;
    }
    uint64_t first = 0;
    uint64_t length = size;
    if (range.kind == ByteRange::Kind::Part) {
        first = range.first;
        // Both ends belong to the range: bytes 100 to 199 are 100 bytes.
        length = range.last - range.first + 1;
        response.status = 206;
        response.headers.emplace_back("Content-Range", contentRange(range, size));
    }
    // An empty file is answered without the reader, which would report its end as a failure.
    if (length == 0) {
        response.setContent("", kBinaryType);
        return;
    }
    response.streamContent(length, kBinaryType, releaseReader(*release_, first));
}

} // namespace server
