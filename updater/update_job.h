#pragma once
// The updater's job, without a window: check its arguments (the operator's signature over exactly this
// application, version, length and digest, with the public key the updater carries; no version older
// than or equal to the running one) → remove the old temporary file → ask for the new file's length
// (HEAD: it must be the signed one, within the cap, and fit on the disk) → download it in the
// background → check its length and digest → put the checked file in place of the client → start the
// new client. Every message goes through ui::Dialogs. The window (updater_window.h) shows the job,
// forwards the user's buttons and polls it:
//
//     UpdateJob job(arguments, runDir, dialogs, startProgram, publicKeyPem);
//     if (!job.prepare()) { end }          // Ready
//     job.begin();                         // Downloading; pause() and resume() while it runs
//     ... every second: if (job.transferOver()) {
//         if (const auto bytes = job.collectDownload()) { show *bytes; job.install(); }  // Ended
//     }
//     job.cancel() at any time ends it.

#include "ui/dialogs.h"
#include "updater/downloader.h"
#include "updater/updater_arguments.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace updater {

enum class JobPhase {
    Created,     // nothing done yet
    Ready,       // the old download is gone and the length is known: the transfer may begin
    Downloading, // the transfer runs (or waits to retry a broken connection)
    Paused,      // the user paused the transfer
    Finishing,   // the transfer is over: checking, installing, starting (a question may be open)
    Ended,       // done, failed or cancelled: nothing more happens
};

// Starts the program at the path, detached; false when it could not be started.
using ProgramStarter = std::function<bool(const std::string& path)>;

// The job's timing. The updater keeps these defaults; tests set a clock of their own or a shorter pause.
struct JobOptions {
    const clocks::Clock* clock = &clocks::systemClock(); // paces the transfer and times its retries
    int retryDelayMs = DownloadParams{}.retryDelayMs;    // pause before each retry of a broken transfer
};

class UpdateJob {
public:
    // `publicKeyPem`: the release-signing key the updater carries (signing/embedded_key.h).
    UpdateJob(UpdaterArguments arguments, const std::string& runDir, ui::Dialogs& dialogs,
              ProgramStarter startProgram, std::string publicKeyPem, JobOptions options = {});
    UpdateJob(const UpdateJob&) = delete;
    UpdateJob& operator=(const UpdateJob&) = delete;

    // Created → Ready: checks the arguments, removes the old temporary file, asks for the length and
    // checks it and the free space. False, after its message, when the program must end instead (the
    // job has ended); false too when the job was not Created. Nothing is asked of the server before the
    // arguments have passed.
    bool prepare();

    // Ready → Downloading. False, after its message, when the temporary file cannot be written (the job
    // has ended), or when the job is not Ready.
    bool begin();

    // Downloading ↔ Paused; a paused transfer keeps its bytes and continues after them. A transfer that
    // is already over (finished or failed) is not paused: the job stays Downloading and transferOver().
    void pause();
    void resume();
    void setSpeedLimit(int64_t bytesPerSecond);

    // The transfer has finished or failed while Downloading: collectDownload is due.
    bool transferOver() const;

    // Downloading → Finishing. A failed transfer is reported, its file removed and the job ended
    // (nullopt); otherwise the size of the downloaded file.
    std::optional<int64_t> collectDownload();

    // Finishing → Ended: a file of the wrong length or digest is reported and removed; a good one is put
    // in place of the client (asking Retry or Cancel while that fails, and checking the file again after
    // each Retry) and the new client started.
    void install();

    // Stops a running transfer (its partly written file stays for the next run to delete); the job ends.
    void cancel();

    JobPhase phase() const { return phase_; }
    const UpdaterArguments& arguments() const { return arguments_; }
    const UpdaterPaths& paths() const { return paths_; }
    int64_t totalBytes() const { return totalBytes_; }
    const Downloader& downloader() const { return downloader_; }
    Downloader& downloader() { return downloader_; }

private:
    // Why the arguments are refused; empty when they pass.
    std::string refusalOfArguments();
    // Why the announced length is refused; empty when it passes.
    std::string refusalOfLength() const;
    bool removeOldDownload();
    bool putInPlace(int descriptor);
    void fail(const std::string& message);

    UpdaterArguments arguments_;
    UpdaterPaths paths_;
    ui::Dialogs& dialogs_;
    ProgramStarter startProgram_;
    std::string publicKeyPem_;
    int64_t signedBytes_ = 0; // the length the signature vouches for
    Downloader downloader_;
    DownloadParams downloadParams_;
    ResumeState resumeState_;
    int64_t totalBytes_ = 0;
    JobPhase phase_ = JobPhase::Created;
};

} // namespace updater
