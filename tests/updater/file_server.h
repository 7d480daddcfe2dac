#pragma once
// A real HTTP server on a loopback port that serves one file with HEAD, Content-Length and byte ranges,
// and misbehaves on request: an error status, cut connections, an answer held midway until the test
// lets it go, ranges ignored or answered from the wrong place, a body shorter than the announced length.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

struct ServerFaults {
    int status = 200;             // any other status answers HEAD and GET with that status
    int64_t cutAfterBytes = -1;   // an answer's body breaks off (connection closed) after this many bytes
    int cutAnswers = 0;           // how many answers are cut that way; -1 for all
    int64_t stopAtOffset = -1;    // every answer breaks off at this position of the file
    int64_t holdAtOffset = -1;    // every answer stops at this position of the file until the faults
                                  // change (setFaults) or the server ends, and then goes on
    bool ignoreRanges = false;    // ranges answered with 200 and the whole file
    bool wrongRangeStart = false; // ranges answered with 206 and the whole file, "bytes 0-"
    int64_t shortBodyBytes = -1;  // GET answers only the first bytes, as a complete answer; HEAD is honest
    int64_t extraBodyBytes = 0;   // GET answers the file and this many bytes more; HEAD is honest
    bool noLength = false;        // GET and HEAD without Content-Length (chunked)
    int64_t headLengthBytes = -1; // HEAD announces this Content-Length instead of the file's
};

// For test names and failure messages: the faults that differ from a well-behaved server.
void PrintTo(const ServerFaults& faults, std::ostream* out);

class FileServer {
public:
    explicit FileServer(std::string content, ServerFaults faults = {});
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    std::string url() const; // the file's address
    int port() const { return port_; }
    // Also lets the answers held so far go on.
    void setFaults(const ServerFaults& faults);
    std::vector<std::string> rangeHeaders() const; // Range header of every GET, "" when it had none
    int requests() const;                          // HEAD and GET requests so far
    // Answers that could not be sent whole because the client had closed the connection.
    int answersDropped() const;

private:
    // Blocks an answer at its hold until the faults change or the server ends.
    void waitWhileHeld(int faultsVersion);
    void noteDropped();

    std::string content_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    ServerFaults faults_;
    int faultsVersion_ = 0; // counts setFaults
    bool ending_ = false;
    int cutSoFar_ = 0;
    int requests_ = 0;
    int dropped_ = 0;
    std::vector<std::string> ranges_;
};

} // namespace testsupport
