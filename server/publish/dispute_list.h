#pragma once
// The relay's open disputes as JSON, at /disputes.json, for the operator: each issue on which the
// sources disagree, on which one contradicts the stored result, or for which one gave a result before
// its draw, oldest issue first:
//   {"disputes":[{"issue":"20190709003","stored":"33333","results":[{"result":"99999",
//     "sources":["http://a.example/feed.json"]}],"early":[{"result":"12345",
//     "sources":["http://b.example/feed.json"],"firstseen":"2019-07-09 09:58:40"}],
//     "firstseen":"2019-07-09 09:58:40"}]}
// "stored" is null while the issue is not known to be stored (held until enough sources agree);
// "early" are the results given before the draw, each with when it was first seen; "firstseen" is when
// the results were first seen to differ, or the first early one, in lottery time. The disputes live in
// memory (source_tally.h), the early results in the store too: a restart hears the rest again from the
// next answers. A server that relays nothing has none.

#include "server/lottery/lottery.h"

#include <string>
#include <vector>

namespace server {

std::string disputesJson(const std::vector<Dispute>& disputes, const std::vector<std::string>& sourceNames,
                         int utcOffsetMinutes);

} // namespace server
