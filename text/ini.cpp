/*
 * Finds and sets values in INI text without building a model of it. splitLines cuts the content
 * into lines that remember their offsets, locate searches them for a section and key, and
 * iniLookup and iniAssign both act on the position it returns, so they agree on which line counts.
 * iniAssign builds its result from untouched slices of the content around the new entry.
 */
#include "text/ini.h"

#include "text/split.h"

#include <vector>

namespace text {
namespace {

// The body points into the content given to splitLines, so that text must outlive the lines.
struct Line {
    std::string_view body; // without its line end
    size_t end;            // offset just past the line end
};

std::vector<Line> splitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t newline = content.find('\n', start);
        size_t next = newline == std::string_view::npos ? content.size() : newline + 1;
        size_t bodyEnd = newline == std::string_view::npos ? content.size() : newline;
        // The carriage return leaves the body but still counts in the end offset, so slicing the
        // content at that offset keeps the whole line end.
        if (bodyEnd > start && content[bodyEnd - 1] == '\r') {
            --bodyEnd;
        }
        lines.push_back({content.substr(start, bodyEnd - start), next});
        start = next;
    }
    return lines;
}

// The section name of a header line, or nothing.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = trimBlanks(line);
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    // Text after the bracket is ignored, so "[a] x" is a header too; a line without ']' is not.
    const size_t close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(line.substr(1, close - 1));
}

bool isComment(std::string_view line) {
    line = trimBlanks(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Where the key line of `key` in `section` is, and where the section's last entry ends.
struct Location {
    bool sectionFound = false;
    std::optional<size_t> keyLine;
    size_t insertLine = 0; // index of the line before which a new key goes
};

// Searches only the first section whose name matches: the next header ends the scan, even if it
// repeats that name.
Location locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location where;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionOf(lines[i].body)) {
            if (inside) {
                break;
            }
            inside = equalsIgnoringAsciiCase(*name, trimBlanks(section));
            if (inside) {
                where.sectionFound = true;
                where.insertLine = i + 1;
            }
            continue;
        }
        // Blank and comment lines do not move insertLine, so a new key goes above the blank lines
        // that separate two sections.
        if (!inside || trimBlanks(lines[i].body).empty() || isComment(lines[i].body)) {
            continue;
        }
        where.insertLine = i + 1;
        // A line without '=' still counts as an entry for placing a new key, but it cannot match
        // one.
        const size_t equals = lines[i].body.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoringAsciiCase(trimBlanks(lines[i].body.substr(0, equals)), trimBlanks(key))) {
            where.keyLine = i;
            return where;
        }
    }
    return where;
}

} // namespace

std::optional<std::string> iniLookup(std::string_view content, std::string_view section,
                                     std::string_view key) {
    const auto lines = splitLines(content);
    const Location where = locate(lines, section, key);
    if (!where.keyLine) {
        return std::nullopt;
    }
    std::string_view body = lines[*where.keyLine].body;
    // Cuts at the first '=', which locate has made sure exists, so "a=b=c" gives "b=c".
    std::string_view value = trimBlanks(body.substr(body.find('=') + 1));
    // The length test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string iniAssign(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view newline) {
    const size_t firstBreak = content.find('\n');
    // The first line break decides for the whole text, even if later ones differ.
    const std::string_view eol = firstBreak == std::string_view::npos
                                     ? newline
                                     : (firstBreak > 0 && content[firstBreak - 1] == '\r' ? "\r\n" : "\n");
    const std::string entry = std::string(trimBlanks(key)) + "=" + std::string(value) + std::string(eol);

    const auto lines = splitLines(content);
    const Location where = locate(lines, section, key);
    std::string out;
    if (!where.sectionFound) {
        out.assign(content);
        if (!out.empty() && out.back() != '\n') {
            out.append(eol);
        }
        out.append("[").append(trimBlanks(section)).append("]").append(eol).append(entry);
        return out;
    }
    const size_t lineIndex = where.keyLine.value_or(where.insertLine);
    // With "[a]", "x=1", an empty line and "[b]", adding y to a gives insertLine 2, so the cut
    // falls at the end of "x=1" and the empty line stays before "[b]".
    const size_t lineStart = lineIndex == 0 ? 0 : lines[lineIndex - 1].end;
    out.assign(content.substr(0, lineStart));
    if (!out.empty() && out.back() != '\n') {
        out.append(eol); // the section's last line had no line end
    }
    out.append(entry);
    // Replacing skips the old line together with its line end; adding resumes at the cut and drops
    // nothing.
    const size_t resume = where.keyLine ? lines[*where.keyLine].end : lineStart;
    out.append(content.substr(resume));
    return out;
}

} // namespace text
