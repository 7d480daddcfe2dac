// cluster-deploy-ini: the deploy.ini of run-local.sh's servers, written from the operator's file, which
// stays as it is (servers_deploy.h).
//   cluster-deploy-ini OPERATOR_FILE SERVERS_FILE PUBLIC_BASE_URL FRONT_PROXY_ADDRESS

#include "deploy/cluster/servers_deploy.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs(
            "usage: cluster-deploy-ini OPERATOR_FILE SERVERS_FILE PUBLIC_BASE_URL FRONT_PROXY_ADDRESS\n",
            stderr);
        return 2;
    }
    const auto written =
        cluster::writeServersDeploy(argv[1], argv[2], cluster::FrontSettings{argv[3], argv[4]});
    if (!written) {
        std::fprintf(stderr, "cluster-deploy-ini：%s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
