#include "tests/e2e/e2e_support.h"

#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/release_key.h"
#include "updater/window_options.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace e2e {

// Uses EXPECT because ASSERT cannot return from a function with a result; after a failed connect
// the test is marked failed and gets an empty record.
draws::InitInfo announcedRelease(const testsupport::ServerProcess& server) {
    draws::ServerApi api(server.deploy());
    EXPECT_TRUE(api.connect(server.baseUrl() + "/appinit.php", 1011)) << api.lastError();
    return api.initInfo();
}

std::vector<std::string> clientEnvironment(const std::string& deployFile, const std::string& transcript) {
    // The clients' locks and sockets go to a runtime directory of this test run's, removed at its end.
    static const testsupport::TempDir runtime;
    return {"SSC_DEPLOY=" + deployFile, "SSC_DIALOG_TRANSCRIPT=" + transcript, "QT_QPA_PLATFORM=offscreen",
            "XDG_RUNTIME_DIR=" + runtime.path().string(), std::string(updater::kTestTickVariable) + "=10"};
}

int releaseSign(const std::vector<std::string>& arguments) {
    testsupport::ChildProcess tool(testsupport::programPath("release-sign"), arguments, {},
                                   std::filesystem::current_path().string());
    // A tool still running after 20 seconds gives -1, which cannot be mistaken for success.
    return tool.waitFor(std::chrono::seconds(20)).value_or(-1);
}

std::string builtInPrivateKeyFile(const testsupport::TempDir& directory) {
    const std::string pem = testsupport::builtInPrivateKeyPem();
    if (pem.empty()) {
        return {};
    }
    const std::string path = directory.file("release-private.pem");
    testsupport::writeFile(path, pem);
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

} // namespace e2e
