#pragma once
// Where a stored draw came from. Every draw is admitted with its origin (draw_door.h), the store keeps it
// beside the draw, /feed.json names it on each row, and the client is told when the draws are made up.
//
//   generated  made up by a demonstration server: this one (--source generate), an upstream's generated
//              draws relayed with --accept-generated, or a file's rows that say so (the detail is the
//              file's name); never a real result
//   imported   read from an operator's file (lottery-server import); the detail is the file's name
//   relayed    given by upstream feeds (--source URL); the detail names the sources that gave it

#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class DrawOrigin { Generated, Imported, Relayed };

inline std::string_view originName(DrawOrigin origin) {
    switch (origin) {
    case DrawOrigin::Generated:
        return "generated";
    case DrawOrigin::Imported:
        return "imported";
    case DrawOrigin::Relayed:
        return "relayed";
    }
    return "generated";
}

inline std::optional<DrawOrigin> originFromName(std::string_view name) {
    for (const DrawOrigin origin : {DrawOrigin::Generated, DrawOrigin::Imported, DrawOrigin::Relayed}) {
        if (originName(origin) == name) {
            return origin;
        }
    }
    return std::nullopt;
}

struct Provenance {
    DrawOrigin origin = DrawOrigin::Generated;
    std::string detail; // imported: the file; relayed (and relayed generated): the sources; else empty
};

} // namespace server
