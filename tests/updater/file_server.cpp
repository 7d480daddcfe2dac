#include "tests/updater/file_server.h"

#include "tests/support/wait.h"

#include <algorithm>
#include <httplib.h>
#include <string_view>

namespace testsupport {
namespace {
constexpr size_t kChunkBytes = 16 * 1024;
}

FileServer::FileServer(std::string content, ServerFaults faults)
    : content_(std::move(content)), server_(std::make_unique<httplib::Server>()), faults_(faults) {
    server_->Get("/file", [this](const httplib::Request& request, httplib::Response& response) {
        ServerFaults now;
        int version = 0;
        {
            std::lock_guard lock(mutex_);
            now = faults_;
            version = faultsVersion_;
            ++requests_;
            if (request.method == "GET") {
                ranges_.push_back(request.get_header_value("Range"));
            }
        }
        if (now.status != 200) {
            response.status = now.status;
            response.set_content("not here", "text/plain");
            return;
        }
        // The request is not const where httplib keeps it; clearing the ranges stops it from answering them.
        auto& ranges = const_cast<httplib::Request&>(request).ranges;
        if (!ranges.empty() && (now.ignoreRanges || now.wrongRangeStart)) {
            ranges.clear();
            if (now.wrongRangeStart) {
                response.status = 206;
                response.set_header("Content-Range", "bytes 0-" + std::to_string(content_.size() - 1) + "/" +
                                                         std::to_string(content_.size()));
            }
        }
        // The bytes served: the file, or for a longer body a copy that lives as long as the answer.
        std::string_view body = content_;
        std::shared_ptr<const std::string> longer;
        if (request.method == "GET" && now.extraBodyBytes > 0) {
            longer = std::make_shared<const std::string>(
                content_ + std::string(static_cast<size_t>(now.extraBodyBytes), 'x'));
            body = *longer;
        }
        size_t length = body.size();
        if (request.method == "GET" && now.shortBodyBytes >= 0) {
            length = std::min(length, static_cast<size_t>(now.shortBodyBytes));
        }
        int64_t cutAfter = -1;
        if (request.method == "GET" && now.cutAfterBytes >= 0) {
            std::lock_guard lock(mutex_);
            if (now.cutAnswers < 0 || cutSoFar_ < now.cutAnswers) {
                ++cutSoFar_;
                cutAfter = now.cutAfterBytes;
            }
        }
        auto provider = [this, body, longer, now, cutAfter, version, holdAt = now.holdAtOffset,
                         sent = int64_t{0}](size_t offset, size_t available,
                                            httplib::DataSink& sink) mutable {
            size_t chunk = std::min(available, kChunkBytes);
            if (cutAfter >= 0 && sent + static_cast<int64_t>(chunk) > cutAfter) {
                chunk = static_cast<size_t>(cutAfter - sent);
                sink.write(body.data() + offset, chunk);
                return false; // closes the connection
            }
            if (now.stopAtOffset >= 0 && static_cast<int64_t>(offset + chunk) > now.stopAtOffset) {
                chunk = static_cast<size_t>(
                    std::max<int64_t>(0, now.stopAtOffset - static_cast<int64_t>(offset)));
                sink.write(body.data() + offset, chunk);
                return false;
            }
            if (holdAt >= 0 && static_cast<int64_t>(offset + chunk) > holdAt) {
                if (static_cast<int64_t>(offset) >= holdAt) {
                    waitWhileHeld(version);
                    holdAt = -1; // let go: the rest follows
                    return true;
                }
                chunk = static_cast<size_t>(holdAt - static_cast<int64_t>(offset));
            }
            sent += static_cast<int64_t>(chunk);
            if (!sink.write(body.data() + offset, chunk)) {
                noteDropped();
                return false;
            }
            return true;
        };
        if (request.method == "HEAD" && now.headLengthBytes >= 0) {
            response.set_content_provider(static_cast<size_t>(now.headLengthBytes),
                                          "application/octet-stream",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (now.noLength) {
            response.set_chunked_content_provider(
                "application/octet-stream", [body, longer, length](size_t offset, httplib::DataSink& sink) {
                    if (offset >= length) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body.data() + offset, std::min(length - offset, kChunkBytes));
                });
            return;
        }
        response.set_content_provider(length, "application/octet-stream", provider);
    });
    // An idle kept-alive connection would hold stop() for the whole keep-alive time.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only ends a loop that is already running, so the constructor waits for it.
    waitUntil([this] { return server_->is_running(); });
}

FileServer::~FileServer() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all(); // a held answer would hold stop() too
    server_->stop();
    thread_.join();
}

std::string FileServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/file";
}

void FileServer::setFaults(const ServerFaults& faults) {
    {
        std::lock_guard lock(mutex_);
        faults_ = faults;
        cutSoFar_ = 0;
        ++faultsVersion_;
    }
    changed_.notify_all();
}

void FileServer::waitWhileHeld(int faultsVersion) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ending_ || faultsVersion_ != faultsVersion; });
}

void FileServer::noteDropped() {
    std::lock_guard lock(mutex_);
    ++dropped_;
}

int FileServer::answersDropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

int FileServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> FileServer::rangeHeaders() const {
    std::lock_guard lock(mutex_);
    return ranges_;
}

void PrintTo(const ServerFaults& faults, std::ostream* out) {
    const ServerFaults normal;
    *out << "{";
    const auto show = [&](const char* name, auto value, auto usual) {
        if (value != usual) {
            *out << " " << name << "=" << value;
        }
    };
    show("status", faults.status, normal.status);
    show("cutAfterBytes", faults.cutAfterBytes, normal.cutAfterBytes);
    show("cutAnswers", faults.cutAnswers, normal.cutAnswers);
    show("stopAtOffset", faults.stopAtOffset, normal.stopAtOffset);
    show("holdAtOffset", faults.holdAtOffset, normal.holdAtOffset);
    show("ignoreRanges", faults.ignoreRanges, normal.ignoreRanges);
    show("wrongRangeStart", faults.wrongRangeStart, normal.wrongRangeStart);
    show("shortBodyBytes", faults.shortBodyBytes, normal.shortBodyBytes);
    show("extraBodyBytes", faults.extraBodyBytes, normal.extraBodyBytes);
    show("noLength", faults.noLength, normal.noLength);
    show("headLengthBytes", faults.headLengthBytes, normal.headLengthBytes);
    *out << " }";
}

} // namespace testsupport
