/*
 * Turns command lines into key files, signatures and verdicts. run() picks the command from the
 * first argument. sign and verify then share a path: readSignArguments parses FILE and its
 * options, readSmallFile loads the key, and statementOf measures the release into the statement
 * that is signed or checked. Helpers put the reason for a failure into a string owned by the
 * caller, and usage() or failure() prints it and yields the exit status. New files go through
 * createFile, which refuses an existing path, so sign has to unlink an old signature first.
 */
#include "tools/release-sign/release_sign.h"

#include "signing/release_signature.h"
#include "text/digest.h"
#include "text/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace releasesign {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr mode_t kPrivateKeyMode = 0600;
constexpr mode_t kPublicFileMode = 0644;
// Bounds what readSmallFile takes into memory for a key or signature file, so a path to something
// huge fails early.
constexpr size_t kMaxSmallFileBytes = 64 * 1024;

constexpr const char* kUsage =
    "usage: release-sign keygen PRIVATE_KEY PUBLIC_KEY\n"
    "       release-sign sign FILE --version V --key PRIVATE_KEY [--app NAME] [--output SIGNATURE]\n"
    "       release-sign verify FILE --version V --key PUBLIC_KEY [--app NAME] [--signature SIGNATURE]\n"
    "\n"
    "keygen  writes a new Ed25519 key pair: the private key (mode 0600; keep it off the server) and the\n"
    "        public key the client is built with (cmake -DSSC_RELEASE_PUBLIC_KEY=PUBLIC_KEY). Existing\n"
    "        files are never overwritten.\n"
    "sign    signs the statement of application, version, length and SHA-256 of FILE; the signature\n"
    "        goes to SIGNATURE (default FILE.sig), for lottery-server --release-signature.\n"
    "verify  checks such a signature with the public key; exit status 0 when it is good.\n"
    "\n"
    "--app NAME  the application name in the statement (default: the client's, Tessary平刷个位大小)\n";

// Reads errno, so it has to run before another call can change it.
std::string lastError() {
    return std::strerror(errno);
}

// Creates a file that must not exist yet (never through a link) with exactly the given mode.
bool createFile(const std::string& path, mode_t mode, const std::string& bytes, std::string& error) {
    // With O_EXCL an existing path, even a dangling link, fails with EEXIST instead of being
    // opened.
    const text::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() < 0) {
        error = path + ": " + lastError();
        return false;
    }
    // The umask cuts the mode given to open: under umask 077 a 0644 file would start as 0600, and
    // fchmod restores the wanted bits. fsync brings out late write errors before the caller
    // reports success.
    if (::fchmod(file.get(), mode) != 0 || !text::writeAll(file.get(), bytes) || ::fsync(file.get()) != 0) {
        // The message is built before unlink, which could overwrite errno. Removing the partial
        // file also keeps a second try from failing on O_EXCL.
        error = path + ": " + lastError();
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Whether writing `output` (its name: a link there is replaced, not followed) would destroy the file at
// `path`, as the signature written over the release or the private key would.
bool replaces(const std::string& output, const std::string& path) {
    struct stat out {};
    struct stat existing {};
    // Device and inode together identify a file, so different spellings of one path, such as a.bin
    // and ./a.bin, still match. An output that does not exist yet fails lstat and replaces
    // nothing.
    return ::lstat(output.c_str(), &out) == 0 && ::stat(path.c_str(), &existing) == 0 &&
           out.st_dev == existing.st_dev && out.st_ino == existing.st_ino;
}

// Returns the whole content, or nullopt with `error` set. An empty file gives an empty string, not
// nullopt.
std::optional<std::string> readSmallFile(const std::string& path, std::string& error) {
    const text::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    // When open failed, `got` stays 0 and the loop is skipped, which is why the test after it
    // looks at the descriptor too.
    while (file.get() >= 0 && (got = ::read(file.get(), buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Exactly 65536 bytes pass: sixteen full reads of 4096 fit and the next returns 0. One
        // byte more leaves `got` positive, reported below as too large, while a read error leaves
        // it at -1.
        if (got < 0 || bytes.size() + static_cast<size_t>(got) > kMaxSmallFileBytes) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    if (file.get() < 0 || got != 0) {
        error = path + ": " + (got > 0 ? "too large" : lastError());
        return std::nullopt;
    }
    return bytes;
}

// The release's length and SHA-256, both taken from one open file.
bool describeRelease(const std::string& path, signing::ReleaseStatement& statement, std::string& error) {
    const text::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
        error = path + ": " + lastError();
        return false;
    }
    // Type and size are tested before hashing, so a directory, a device or an oversized file is
    // turned away without being read.
    if (!S_ISREG(info.st_mode) || info.st_size < 1 || info.st_size > signing::kMaxReleaseBytes) {
        error = path + ": not a regular file of 1 byte to 512 MiB";
        return false;
    }
    statement.lengthBytes = info.st_size;
    statement.sha256Hex = text::sha256HexOfDescriptor(file.get());
    // An empty digest can only mean failure, since a SHA-256 in hex has 64 characters.
    if (statement.sha256Hex.empty()) {
        error = path + ": " + lastError();
        return false;
    }
    return true;
}

std::string describe(const signing::ReleaseStatement& statement) {
    return statement.appName + " " + statement.version + ", " + std::to_string(statement.lengthBytes) +
           " bytes, SHA-256 " + statement.sha256Hex;
}

// sign ends the signature file with a newline, which has to go before parsing. CR LF and repeated
// line ends at the end are dropped as well.
std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

int usage(std::ostream& err, const std::string& problem) {
    err << "release-sign: " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

int failure(std::ostream& err, const std::string& problem) {
    err << "release-sign: " << problem << "\n";
    return kExitFailure;
}

int keygen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // args[0] is the command itself, so two file names make three entries.
    if (args.size() != 3) {
        return usage(err, "keygen takes the private and the public key file");
    }
    const auto pair = signing::generateKeyPair();
    if (!pair) {
        return failure(err, "libcrypto could not make a key pair");
    }
    std::string error;
    if (!createFile(args[1], kPrivateKeyMode, pair->privatePem, error)) {
        return failure(err, error);
    }
    // If this second file fails, the private key just written is removed, so no half pair stays
    // behind. Naming one path for both keys ends here too, because the file already exists.
    if (!createFile(args[2], kPublicFileMode, pair->publicPem, error)) {
        ::unlink(args[1].c_str());
        return failure(err, error);
    }
    out << "private key: " << args[1] << " (keep it off the server)\npublic key: " << args[2] << "\n";
    return 0;
}

// FILE followed by --name value pairs.
struct SignArguments {
    std::string file;
    std::map<std::string, std::string> options;

    // The option's value, or `fallback` when it was not given.
    std::string optionOr(const std::string& name, const std::string& fallback) const {
        const auto given = options.find(name);
        return given != options.end() ? given->second : fallback;
    }
};

// On success --version and --key are both present, which lets callers use options.at() on them
// without a test. Otherwise `problem` says what was wrong.
std::optional<SignArguments> readSignArguments(const std::vector<std::string>& args,
                                               const std::vector<std::string>& allowed,
                                               std::string& problem) {
    if (args.size() < 2 || args[1].starts_with("--")) {
        problem = args[0] + " needs the release file first";
        return std::nullopt;
    }
    SignArguments read{args[1], {}};
    for (size_t i = 2; i < args.size(); i += 2) {
        // In "sign app.bin --version 1.2 --key k" the pairs start at indexes 2 and 4. Without the
        // k, i + 1 equals the size 5 and the missing value is refused here.
        if (std::find(allowed.begin(), allowed.end(), args[i]) == allowed.end() || i + 1 >= args.size()) {
            problem = "unknown option or missing value: " + args[i];
            return std::nullopt;
        }
        // An option given twice keeps its last value.
        read.options[args[i]] = args[i + 1];
    }
    for (const char* required : {"--version", "--key"}) {
        if (!read.options.contains(required)) {
            problem = args[0] + " needs " + required;
            return std::nullopt;
        }
    }
    return read;
}

// The statement of the release file, named as --app and --version say.
std::optional<signing::ReleaseStatement> statementOf(const SignArguments& read, std::string& problem) {
    signing::ReleaseStatement statement;
    statement.appName = read.optionOr("--app", kDefaultAppName);
    statement.version = read.options.at("--version");
    if (!describeRelease(read.file, statement, problem)) {
        return std::nullopt;
    }
    return statement;
}

int sign(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string problem;
    const auto read = readSignArguments(args, {"--version", "--key", "--app", "--output"}, problem);
    if (!read) {
        return usage(err, problem);
    }
    const auto& options = read->options;
    // These forms are tested before the key or release is opened, so a typing mistake costs no
    // hashing. The name is tested only when --app is given.
    if (!signing::isVersionText(options.at("--version")) ||
        (options.contains("--app") && !signing::isAppNameText(options.at("--app")))) {
        return usage(err, "the version must be digits and dots, the name printable");
    }
    const std::string output = read->optionOr("--output", read->file + ".sig");
    // Must come before the unlink below: otherwise --output naming the key file would delete the
    // private key.
    if (replaces(output, read->file) || replaces(output, options.at("--key"))) {
        return usage(err, "the signature would replace the release or the key: " + output);
    }
    const auto privatePem = readSmallFile(options.at("--key"), problem);
    // The release is measured only if the key was read, so `problem` holds the first failure and
    // one test of `statement` covers both steps.
    const auto statement = privatePem ? statementOf(*read, problem) : std::nullopt;
    if (!statement) {
        return failure(err, problem);
    }
    const auto signature = signing::signStatement(*privatePem, *statement);
    if (!signature) {
        return failure(err, options.at("--key") + ": not an unencrypted Ed25519 private key in PEM");
    }
    ::unlink(output.c_str()); // a new file, never written through a link
    // The old signature was unlinked only after signing succeeded, so an unusable key or
    // unreadable release leaves it in place.
    if (!createFile(output, kPublicFileMode, signing::signatureText(*signature) + "\n", problem)) {
        return failure(err, problem);
    }
    out << "signed " << describe(*statement) << "\nsignature: " << output << "\n";
    return 0;
}

int verify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string problem;
    const auto read = readSignArguments(args, {"--version", "--key", "--app", "--signature"}, problem);
    if (!read) {
        return usage(err, problem);
    }
    const auto& options = read->options;
    const std::string signatureFile = read->optionOr("--signature", read->file + ".sig");
    const auto publicPem = readSmallFile(options.at("--key"), problem);
    // Both small files are read before the release is hashed, so a missing key or signature is
    // reported quickly.
    const auto signatureText = publicPem ? readSmallFile(signatureFile, problem) : std::nullopt;
    const auto statement = signatureText ? statementOf(*read, problem) : std::nullopt;
    if (!statement) {
        return failure(err, problem);
    }
    // Tested apart from the signature, so that a wrong key file is reported as such and not as a
    // BAD signature.
    if (!signing::isPublicKeyPem(*publicPem)) {
        return failure(err, options.at("--key") + ": not an Ed25519 public key in PEM");
    }
    const auto signature = signing::parseSignatureText(withoutLineEnd(*signatureText));
    if (!signature) {
        return failure(err, signatureFile + ": not a release signature");
    }
    // The statement was rebuilt from the local file and the options, so a changed byte, another
    // version or another name than the one signed fails here with status 1.
    if (!signing::verifyStatement(*publicPem, *statement, *signature)) {
        return failure(err, "BAD signature: it does not vouch for " + describe(*statement));
    }
    out << "good signature: " << describe(*statement) << "\n";
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Asking for help succeeds and prints to `out`; giving no command is an error and prints to
    // `err`. Past this test args[0] exists.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? kExitUsage : 0;
    }
    if (args[0] == "keygen") {
        return keygen(args, out, err);
    }
    if (args[0] == "sign") {
        return sign(args, out, err);
    }
    if (args[0] == "verify") {
        return verify(args, out, err);
    }
    return usage(err, "unknown command: " + args[0]);
}

} // namespace releasesign
