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
    std::ofstream(self.parent_path() / "new-client-started") << argc - 1 << '\n';
    return 0;
}
