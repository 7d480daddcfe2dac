// A raw draw answer through the extraction of its inner text and the table parse, whole and as far as
// a count of rows (the input's length picks it).
#include "draws/draw_record.h"
#include "draws/server_api.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> inner = draws::ServerApi::findInnerData(raw);
    if (inner.has_value() && inner->size() > raw.size()) {
        __builtin_trap();
    }
    draws::DrawTable head;
    const size_t maxRows = size % 8;
    const size_t lines = draws::parseDrawTableHead(inner.value_or(""), maxRows, head);
    if (head.size() != std::min(maxRows, lines)) {
        __builtin_trap();
    }
    draws::DrawTable table;
    if (draws::parseDrawTable(draws::ServerApi::extractInnerData(raw), table)) {
        for (const auto& row : table) {
            (void)draws::recordFromRow(row);
        }
    }
    return 0;
}
