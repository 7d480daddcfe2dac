#pragma once
// The relay's open disputes as JSON, at /disputes.json, for the operator: each issue on which the
// sources disagree, or on which one contradicts the stored result, oldest issue first:
//   {"disputes":[{"issue":"20190709003","stored":"33333","results":[{"result":"99999",
//     "sources":["http://a.example/feed.json"]}],"firstseen":"2019-07-09 10:01:12"}]}
// "stored" is null while the issue is not stored (held until enough sources agree); "firstseen" is
// when the results were first seen to differ, in lottery time. The disputes live in memory
// (source_tally.h): a restart hears them again from the next answers. A server that relays nothing
// has none.

#include "server/lottery/lottery.h"

#include <string>
#include <vector>

namespace server {

std::string disputesJson(const std::vector<Dispute>& disputes, const std::vector<std::string>& sourceNames,
                         int utcOffsetMinutes);

} // namespace server
