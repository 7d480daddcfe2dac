#pragma once
// A cluster for a test, started by deploy/cluster/run-local.sh as an operator starts it: a primary,
// replicas that relay it and HAProxy in front, on free loopback ports, with its state (databases, logs,
// the front's configuration, deploy.ini) in a temporary directory. Stopped at the end. Parts may be
// killed and the primary started again, as a failure would and an operator does.

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ClusterOptions {
    int replicas = 3;
    std::string primaryArgs; // more options for the primary, as one text ("--interval 86400 --test-control")
    std::string replicaArgs; // and for each replica
    std::string deployText;  // the operator's deploy.ini as it stands on disk; empty: the script writes one
};

struct ClusterPart {
    std::string name; // "primary", "replica-1", ...
    std::string baseUrl;
    int port = 0;
    pid_t pid = 0;
};

class ClusterProcess {
public:
    // Starts the cluster and waits (bounded) until its front answers; throws std::runtime_error, with
    // what the script wrote, when it does not come up.
    explicit ClusterProcess(ClusterOptions options = {});
    ~ClusterProcess();
    ClusterProcess(const ClusterProcess&) = delete;
    ClusterProcess& operator=(const ClusterProcess&) = delete;

    const std::string& frontUrl() const { return frontUrl_; }
    const std::string& deployPath() const { return deployPath_; }
    const ClusterPart& primary() const { return parts_.front(); }
    // Replica i, from 1.
    const ClusterPart& replica(int index) const { return parts_.at(static_cast<size_t>(index)); }
    int replicaCount() const { return static_cast<int>(parts_.size()) - 1; }

    // Kills the part outright (SIGKILL), as a machine that fails.
    void kill(const ClusterPart& part);
    // Starts the primary again on its port and database, as the script started it; waits until it
    // answers.
    void restartPrimary();

private:
    ClusterOptions options_;
    TempDir state_;
    std::string deployPath_;
    std::string frontUrl_;
    std::vector<ClusterPart> parts_;
    std::unique_ptr<ChildProcess> script_;
    std::unique_ptr<ChildProcess> restartedPrimary_;
};

} // namespace testsupport
