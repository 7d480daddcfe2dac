// Build tool: turns a file into a C++ source holding its bytes, for programs that carry another program.
// Usage: ssc-embed-file INPUT OUTPUT NAMESPACE
// The bytes become string literals (fast to compile even for megabytes) in an array NAME_bytes of
// unsigned char with its length in NAME_size; the literal's closing zero is not counted.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr size_t kBytesPerLine = 96;

void appendEscaped(std::string& out, unsigned char byte) {
    // Three-digit octal never swallows a following digit, unlike \x.
    if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"' && byte != '?') {
        out.push_back(static_cast<char>(byte));
        return;
    }
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\%03o", byte);
    out.append(escape);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT NAMESPACE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string space = argv[3];

    std::string out;
    out.reserve(bytes.size() * 3 + 1024);
    out += "// Generated at build time from " + std::string(argv[1]) + "; do not edit.\n";
    out += "#include <cstddef>\n\nnamespace " + space + " {\n\n";
    out += "extern const unsigned char embedded_bytes[];\nextern const std::size_t embedded_size;\n\n";
    out += "alignas(16) const unsigned char embedded_bytes[] =\n";
    if (bytes.empty()) {
        out += "    \"\"";
    }
    for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
        out += "    \"";
        for (size_t i = at; i < bytes.size() && i < at + kBytesPerLine; ++i) {
            appendEscaped(out, static_cast<unsigned char>(bytes[i]));
        }
        out += "\"\n";
    }
    out += ";\nconst std::size_t embedded_size = " + std::to_string(bytes.size()) + ";\n\n} // namespace " +
           space + "\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    return file.good() ? 0 : 1;
}
