#include "cli/shared_options.h"

#include "cli/value_readers.h"

namespace cli {

Option deployOption(std::string& path, std::string_view readFor) {
    return {.name = "--deploy",
            .valueName = "FILE",
            .help = "部署设置文件" + std::string(readFor) +
                    "（默认为环境变量 SSC_DEPLOY 指定的文件；否则安装的程序读系统的 deploy.ini（软件包为 "
                    "/etc/tessary-ssc/deploy.ini），未安装的读程序目录下的 deploy.ini）",
            .read = text(path)};
}

} // namespace cli
