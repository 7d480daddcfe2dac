// cluster-deploy-ini: the deploy.ini of run-local.sh's servers, written from the operator's file, which
// stays as it is (servers_deploy.h).
//   cluster-deploy-ini OPERATOR_FILE SERVERS_FILE PUBLIC_BASE_URL FRONT_PROXY_ADDRESS

#include "cli/command_line.h"
#include "deploy/cluster/servers_deploy.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kNotWritten = 1;

// The same table serves reading, refusals and answers to requests, and its operand list sets how
// many words main demands. An operand added here also needs its place in main's call and in the
// count main's message gives.
cli::CommandLine commandLine() {
    return {
        .name = "cluster-deploy-ini",
        .summary = "从运营者的 deploy.ini 写出本机集群各服务器用的副本",
        .usage = {"OPERATOR_FILE SERVERS_FILE PUBLIC_BASE_URL FRONT_PROXY_ADDRESS"},
        .description =
            {"按程序自己的 INI 规则读运营者的文件，原样保留；副本在文件未给出时加上 publicBaseUrl，"
             "并把前端的地址加入 trustedProxies。"},
        .operands = {{"OPERATOR_FILE", "运营者的 deploy.ini，不会被改动"},
                     {"SERVERS_FILE", "写出的副本"},
                     {"PUBLIC_BASE_URL", "前端的地址，例如 http://127.0.0.1:19200"},
                     {"FRONT_PROXY_ADDRESS", "前端连到各服务器时的来源地址，例如 127.0.0.2"}},
        .exitStatuses = {{0, "已写出"},
                         {kNotWritten, "运营者的文件读不了，或副本写不出（原因写在标准错误上）"},
                         {cli::kRefusedStatus, "参数不对"}},
    };
}

} // namespace

int main(int argc, char** argv) {
    const cli::CommandLine table = commandLine();
    // The range starts after argv[0], the program's own name.
    const auto reading = cli::read(table, {argv + 1, argv + argc});
    if (!reading) {
        return cli::refuse(table, reading.error());
    }
    // A request answered here ends the run with the status it returns, before the operands are
    // counted, so it works without them.
    if (const auto answered = cli::answerRequest(table, reading->request)) {
        return *answered;
    }
    const std::vector<std::string>& words = reading->operands;
    // Must come before words[0] to words[3] are used, as nothing else in main checks that they are
    // there.
    if (words.size() != table.operands.size()) {
        return cli::refuse(table, "需要 4 个参数：" + table.usage.front());
    }
    // The last two words fill publicBaseUrl and proxyAddress in the order FrontSettings declares
    // them.
    const auto written =
        cluster::writeServersDeploy(words[0], words[1], cluster::FrontSettings{words[2], words[3]});
    if (!written) {
        std::fprintf(stderr, "cluster-deploy-ini：%s\n", written.error().c_str());
        return kNotWritten;
    }
    return 0;
}
