/*
 * Makes Ed25519 key pairs, signs release files and checks those signatures. run picks the command
 * from the first word, builds an option table bound to one Arguments, reads the remaining words
 * into it and hands it to keygen, sign or verify. Both sign and verify build a statement of app
 * name, version, length and SHA-256 through statementOf, so a signature holds only if the file is
 * unchanged and the same name and version are given. Helpers report problems as text, which the
 * commands write to the error stream; wrong arguments end with cli::kRefusedStatus, other failures
 * with kExitFailure. The manual page is built from the same tables.
 */
#include "tools/release-sign/release_sign.h"

#include "cli/help_text.h"
#include "cli/value_readers.h"
#include "signing/release_signature.h"
#include "text/digest.h"
#include "text/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace releasesign {
namespace {

constexpr int kExitFailure = 1;
constexpr mode_t kPrivateKeyMode = 0600;
constexpr mode_t kPublicFileMode = 0644;
// Keys and signatures are read whole into memory; the limit stops a wrong path, such as the
// release itself, from being loaded.
constexpr size_t kMaxSmallFileBytes = 64 * 1024;

// Reads errno, so it must be called before any other call that may change it.
std::string lastError() {
    return std::strerror(errno);
}

// Creates a file that must not exist yet (never through a link) with exactly the given mode.
bool createFile(const std::string& path, mode_t mode, const std::string& bytes, std::string& error) {
    // O_EXCL makes the check for an existing name and the creation one step, so no other process
    // can put a file there in between.
    const text::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() < 0) {
        error = path + "：" + lastError();
        return false;
    }
    // The umask reduces the mode given to open: under umask 077 a 0644 file would come out as
    // 0600, and fchmod sets it right. fsync brings out write errors that would otherwise appear
    // after success was reported.
    if (::fchmod(file.get(), mode) != 0 || !text::writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) {
        // The message is taken before unlink, which may change errno. Removing the partial file
        // lets a second attempt use the same path.
        error = path + "：" + lastError();
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Whether writing `output` (its name: a link there is replaced, not followed) would destroy the file at
// `path`, as the signature written over the release or the private key would.
bool replaces(const std::string& output, const std::string& path) {
    // Device and inode together identify a file, as inode numbers repeat across file systems.
    // lstat looks at the output name itself: a symbolic link to the release has its own inode and
    // gives false, while the same path spelled differently, or a hard link, gives true. An output
    // that does not exist yet gives false.
    struct stat out {};
    struct stat existing {};
    return ::lstat(output.c_str(), &out) == 0 && ::stat(path.c_str(), &existing) == 0 &&
           out.st_dev == existing.st_dev && out.st_ino == existing.st_ino;
}

std::optional<std::string> readSmallFile(const std::string& path, std::string& error) {
    const text::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    // If open failed, the loop is skipped and got stays 0, which looks like the end of a file;
    // that is why the descriptor is tested again after the loop. A read interrupted by a signal is
    // repeated.
    while (file.get() >= 0 && (got = ::read(file.get(), buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Tested before appending, so bytes never exceeds the limit: a file of exactly 65536 bytes
        // is accepted, and one more byte stops the loop with got above 0.
        if (got < 0 || bytes.size() + static_cast<size_t>(got) > kMaxSmallFileBytes) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    // How the loop ended tells the cases apart: got is 0 at the end of the file, positive when it
    // was too large and negative after a read error. An empty file is a success with an empty
    // string.
    if (file.get() < 0 || got != 0) {
        error = path + "：" + (got > 0 ? "太大" : lastError());
        return std::nullopt;
    }
    return bytes;
}

// The release's length and SHA-256, both taken from one open file.
bool describeRelease(const std::string& path, signing::ReleaseStatement& statement, std::string& error) {
    // Length and digest come from the same descriptor, so a release replaced by renaming another
    // file over it meanwhile cannot mix the length of one with the digest of the other.
    const text::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
        error = path + "：" + lastError();
        return false;
    }
    // Directories, pipes and devices are refused here, before the length is taken from st_size.
    if (!S_ISREG(info.st_mode) || info.st_size < 1 || info.st_size > signing::kMaxReleaseBytes) {
        error = path + "：不是 1 字节到 512 MiB 的普通文件";
        return false;
    }
    statement.lengthBytes = info.st_size;
    statement.sha256Hex = text::sha256HexOfDescriptor(file.get());
    // An empty digest is how the hashing reports failure; a real one is never empty, even for an
    // empty input.
    if (statement.sha256Hex.empty()) {
        error = path + "：" + lastError();
        return false;
    }
    return true;
}

// For messages only: signing and checking work on the statement itself, not on this text.
std::string describe(const signing::ReleaseStatement& statement) {
    return statement.appName + " " + statement.version + "，" + std::to_string(statement.lengthBytes) +
           " 字节，SHA-256 " + statement.sha256Hex;
}

// sign ends the signature file with a line feed, and this takes it off again before parsing. A
// file saved with "\r\n" is handled as well; line breaks inside the text stay.
std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Returns the exit status so that a command can report and leave in one return statement.
int failure(std::ostream& err, const std::string& problem) {
    err << "release-sign：" << problem << "\n";
    return kExitFailure;
}

// What the commands are given.
struct Arguments {
    // For keygen the private key path, then the public one; for sign and verify the release file
    // alone. readArguments checks the count, so the commands index without testing.
    std::vector<std::string> operands;
    std::string version; // of the release
    std::string key;
    std::string app = kDefaultAppName;
    // Tells a name that was typed from the default, so sign checks only a typed one.
    bool appGiven = false;
    std::string output;    // sign: the signature file
    std::string signature; // verify: the signature file
};

enum class Command { Keygen, Sign, Verify };

cli::Option keyOption(Arguments& arguments, const char* keyName, const char* help) {
    return {.name = "--key", .valueName = keyName, .help = help, .read = cli::text(arguments.key)};
}

// Shared by sign and verify, so both describe a release with the same options. The reader of --app
// holds a reference to arguments and also sets appGiven; arguments must therefore outlive the
// table.
std::vector<cli::Option> statementOptions(Arguments& arguments) {
    return {{.name = "--version",
             .valueName = "V",
             .help = "发布的版本号，只含数字和点",
             .read = cli::text(arguments.version)},
            {.name = "--app",
             .valueName = "NAME",
             .help = std::string("声明中的应用名（默认为客户端的：") + kDefaultAppName + "）",
             .read = [&arguments](const cli::Given& given) -> base::Result<void> {
                 arguments.app = given.value;
                 arguments.appGiven = true;
                 return base::ok();
             }}};
}

// One table serves parsing, help and the manual page, so a change here reaches all three.
// answersVersion is false for each command because in sign and verify --version carries the
// release's version instead of asking for the program's.
cli::CommandLine commandLine(Command command, Arguments& arguments) {
    const std::vector<cli::ExitStatus> statuses = {
        {0, "成功"}, {kExitFailure, "失败（原因写在标准错误上）"}, {cli::kRefusedStatus, "参数不对"}};
    if (command == Command::Keygen) {
        return {.name = "release-sign keygen",
                .summary = "写出一对新的 Ed25519 密钥",
                .usage = {"PRIVATE_KEY PUBLIC_KEY"},
                .description = {"私钥（权限 0600）不要放在服务器上；客户端用公钥构建：cmake "
                                "-DSSC_RELEASE_PUBLIC_KEY=PUBLIC_KEY。已有的文件决不覆盖。"},
                .operands = {{"PRIVATE_KEY", "私钥文件，须尚不存在"}, {"PUBLIC_KEY", "公钥文件，须尚不存在"}},
                .exitStatuses = statuses,
                .answersVersion = false};
    }
    std::vector<cli::Option> options = statementOptions(arguments);
    if (command == Command::Sign) {
        options.push_back(keyOption(arguments, "PRIVATE_KEY", "发布者的私钥"));
        options.push_back({.name = "--output",
                           .valueName = "SIGNATURE",
                           .help = "签名文件（默认为 FILE.sig）",
                           .read = cli::text(arguments.output)});
        return {.name = "release-sign sign",
                .summary = "为一个发布签名",
                .usage = {"FILE --version V --key PRIVATE_KEY [--app NAME] [--output SIGNATURE]"},
                .description = {"签的是 FILE 的应用名、版本、长度和 SHA-256 的声明；签名供 lottery-server "
                                "--release-signature 使用。"},
                .operands = {{"FILE", "发布的文件"}},
                .options = std::move(options),
                .exitStatuses = statuses,
                .answersVersion = false};
    }
    options.push_back(keyOption(arguments, "PUBLIC_KEY", "发布者的公钥"));
    options.push_back({.name = "--signature",
                       .valueName = "SIGNATURE",
                       .help = "签名文件（默认为 FILE.sig）",
                       .read = cli::text(arguments.signature)});
    // Status 1 covers both a wrong signature and an unreadable file or key; only the text on the
    // error stream tells them apart.
    return {.name = "release-sign verify",
            .summary = "检查一个发布的签名",
            .usage = {"FILE --version V --key PUBLIC_KEY [--app NAME] [--signature SIGNATURE]"},
            .description = {"用发布者的公钥检查 release-sign sign 写的签名。"},
            .operands = {{"FILE", "发布的文件"}},
            .options = std::move(options),
            .exitStatuses = {{0, "签名正确"},
                             {kExitFailure, "签名不对，或文件、密钥读不了（原因写在标准错误上）"},
                             {cli::kRefusedStatus, "参数不对"}},
            .answersVersion = false};
}

// Describes release-sign before any command is chosen: withoutCommand reads with it, and it heads
// the manual page.
cli::CommandLine programCommandLine() {
    return {
        .name = "release-sign",
        .summary = "发布的签名密钥、签名及其检查",
        .usage = {"keygen PRIVATE_KEY PUBLIC_KEY",
                  "sign FILE --version V --key PRIVATE_KEY [--app NAME] [--output SIGNATURE]",
                  "verify FILE --version V --key PUBLIC_KEY [--app NAME] [--signature SIGNATURE]"},
        .description =
            {"私钥留在发布者手里，不放在服务器上；只有签名文件随发布一起走。release-sign 命令 --help "
             "显示该命令的选项。"},
        .commands = {{"keygen", "写出一对新的密钥"}, {"sign", "为一个发布签名"}, {"verify", "检查一个签名"}},
        .exitStatuses = {{0, "成功（verify：签名正确）"},
                         {kExitFailure, "失败（原因写在标准错误上）"},
                         {cli::kRefusedStatus, "参数不对"}}};
}

// The command's arguments read by its table into `arguments`, with the checks every use of it needs;
// what the command line asks for.
base::Result<cli::Request> readArguments(Command command, const cli::CommandLine& table,
                                         const std::vector<std::string>& words, Arguments& arguments) {
    const auto read = cli::read(table, words);
    if (!read) {
        return read.failure();
    }
    // Answered before the checks below, so "sign --help" works without a file, version or key.
    if (read->request == cli::Request::Help) {
        return cli::Request::Help;
    }
    arguments.operands = read->operands;
    const size_t wanted = command == Command::Keygen ? 2 : 1;
    if (arguments.operands.size() < wanted) {
        return base::fail(command == Command::Keygen ? "keygen 需要私钥和公钥两个文件" : "需要发布文件 FILE");
    }
    // The first operand too many is the one named: "keygen a b c" complains about c, operand 2
    // counted from 0.
    if (arguments.operands.size() > wanted) {
        return cli::unexpectedOperand(arguments.operands[wanted]);
    }
    // When both are missing, --version is the one reported.
    if (command != Command::Keygen && (arguments.version.empty() || arguments.key.empty())) {
        return base::fail(std::string("需要 ") + (arguments.version.empty() ? "--version V" : "--key"));
    }
    return cli::Request::Run;
}

int keygen(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const std::string& privatePath = arguments.operands[0];
    const std::string& publicPath = arguments.operands[1];
    // The pair is made before any file is touched, so a failure in libcrypto leaves nothing
    // behind.
    const auto pair = signing::generateKeyPair();
    if (!pair) {
        return failure(err, "libcrypto 无法生成密钥对");
    }
    std::string error;
    if (!createFile(privatePath, kPrivateKeyMode, pair->privatePem, error)) {
        return failure(err, error);
    }
    // If the public key cannot be written, the private key just created is removed, so no half
    // pair remains and a second run is not stopped by its own leftover. The same path given twice
    // ends here too: the second creation finds the file, and it is removed.
    if (!createFile(publicPath, kPublicFileMode, pair->publicPem, error)) {
        ::unlink(privatePath.c_str());
        return failure(err, error);
    }
    out << "私钥：" << privatePath << "（不要放在服务器上）\n公钥：" << publicPath << "\n";
    return 0;
}

// The statement of the release file, named as --app and --version say.
std::optional<signing::ReleaseStatement> statementOf(const Arguments& arguments, std::string& problem) {
    signing::ReleaseStatement statement;
    statement.appName = arguments.app;
    statement.version = arguments.version;
    if (!describeRelease(arguments.operands[0], statement, problem)) {
        return std::nullopt;
    }
    return statement;
}

// The order matters: arguments are checked first, then the key and release are read and the
// signature made, and only then is an old signature file removed. A failure before that point
// leaves the old one in place.
int sign(const cli::CommandLine& table, const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const std::string& file = arguments.operands[0];
    if (!signing::isVersionText(arguments.version) ||
        (arguments.appGiven && !signing::isAppNameText(arguments.app))) {
        err << cli::refusalText(table, "版本号只能由数字和点组成，应用名须是可打印的字符");
        return cli::kRefusedStatus;
    }
    const std::string output = arguments.output.empty() ? file + ".sig" : arguments.output;
    // Must come before the unlink below, which would otherwise delete the release or the private
    // key when --output names one of them.
    if (replaces(output, file) || replaces(output, arguments.key)) {
        err << cli::refusalText(table, "签名会覆盖发布文件或密钥：" + output);
        return cli::kRefusedStatus;
    }
    std::string problem;
    const auto privatePem = readSmallFile(arguments.key, problem);
    // The release is hashed only once the key has been read. Whichever step fails first leaves its
    // message in problem, so the one test below covers both.
    const auto statement = privatePem ? statementOf(arguments, problem) : std::nullopt;
    if (!statement) {
        return failure(err, problem);
    }
    const auto signature = signing::signStatement(*privatePem, *statement);
    if (!signature) {
        return failure(err, arguments.key + "：不是未加密的 PEM 格式 Ed25519 私钥");
    }
    ::unlink(output.c_str()); // a new file, never written through a link
    // createFile refuses an existing name, so signing the same release again depends on the unlink
    // just before.
    if (!createFile(output, kPublicFileMode, signing::signatureText(*signature) + "\n", problem)) {
        return failure(err, problem);
    }
    out << "已签名：" << describe(*statement) << "\n签名：" << output << "\n";
    return 0;
}

// The statement is rebuilt from the file on disk and the command line, and the signature is then
// tested against it. A signature made for version 1.2 thus fails when --version says 1.3, even if
// the file is the same.
int verify(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    std::string problem;
    const std::string signatureFile =
        arguments.signature.empty() ? arguments.operands[0] + ".sig" : arguments.signature;
    // Each step runs only if the one before gave a value, so problem holds the message of the
    // first failure and a missing statement stands for any of the three.
    const auto publicPem = readSmallFile(arguments.key, problem);
    const auto signatureText = publicPem ? readSmallFile(signatureFile, problem) : std::nullopt;
    const auto statement = signatureText ? statementOf(arguments, problem) : std::nullopt;
    if (!statement) {
        return failure(err, problem);
    }
    // Tested on its own so that a wrong key file gets its own message instead of appearing as a
    // wrong signature.
    if (!signing::isPublicKeyPem(*publicPem)) {
        return failure(err, arguments.key + "：不是 PEM 格式的 Ed25519 公钥");
    }
    const auto signature = signing::parseSignatureText(withoutLineEnd(*signatureText));
    if (!signature) {
        return failure(err, signatureFile + "：不是发布签名");
    }
    if (!signing::verifyStatement(*publicPem, *statement, *signature)) {
        return failure(err, "签名不对：它不为 " + describe(*statement) + " 作证");
    }
    out << "签名正确：" << describe(*statement) << "\n";
    return 0;
}

// Only the exact words match. Anything else, including options such as --help, gives no value and
// sends run to withoutCommand.
std::optional<Command> commandNamed(const std::string& word) {
    if (word == "keygen" || word == "sign" || word == "verify") {
        return word == "keygen" ? Command::Keygen : word == "sign" ? Command::Sign : Command::Verify;
    }
    return std::nullopt;
}

// release-sign itself, without a command: --help, --version, or what is wrong.
int withoutCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const cli::CommandLine table = programCommandLine();
    auto read = cli::read(table, args);
    // A plain Run request means no command was recognised, so it is turned into a failure: no
    // operand means the command is missing, otherwise the first operand is reported as unknown.
    // Only help and version requests get past the next test.
    if (read && read->request == cli::Request::Run) {
        read = read->operands.empty() ? base::fail("缺少命令：keygen、sign 或 verify")
                                      : base::fail("未知命令：" + read->operands.front());
    }
    if (!read) {
        err << cli::refusalText(table, read.error());
        return cli::kRefusedStatus;
    }
    out << (read->request == cli::Request::Help ? cli::helpText(table) : cli::versionText(table));
    return 0;
}

} // namespace

cli::ManualPage manualPage() {
    // Static because the returned tables keep references to it in their option readers; a local
    // variable would leave them dangling once this function returns.
    static Arguments unused;
    return {programCommandLine(),
            {commandLine(Command::Keygen, unused), commandLine(Command::Sign, unused),
             commandLine(Command::Verify, unused)}};
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::optional<Command> command = args.empty() ? std::nullopt : commandNamed(args[0]);
    if (!command) {
        return withoutCommand(args, out, err);
    }
    // Declared before the table, whose readers write into it; readArguments must fill it before a
    // command runs.
    Arguments arguments;
    const cli::CommandLine table = commandLine(*command, arguments);
    const auto request = readArguments(*command, table, {args.begin() + 1, args.end()}, arguments);
    if (!request) {
        err << cli::refusalText(table, request.error());
        return cli::kRefusedStatus;
    }
    if (*request == cli::Request::Help) {
        out << cli::helpText(table);
        return 0;
    }
    switch (*command) {
    case Command::Keygen:
        return keygen(arguments, out, err);
    case Command::Sign:
        return sign(table, arguments, out, err);
    case Command::Verify:
        return verify(arguments, out, err);
    }
    // Not reached for the three commands, since each case returns; it gives the function a result
    // after the switch.
    return kExitFailure;
}

} // namespace releasesign
