// A newer client, as far as the update test cares: when started it leaves the file
// "new-client-started" next to itself, holding the number of arguments it was given.
#include <filesystem>
#include <fstream>

int main(int argc, char**) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return 1;
    }
    // Written aside and renamed, so that whoever sees the mark sees it whole.
    const auto mark = self.parent_path() / "new-client-started";
    const auto written = self.parent_path() / "new-client-started.part";
    std::ofstream(written) << argc - 1 << '\n';
    std::filesystem::rename(written, mark, error);
    return error ? 1 : 0;
}
