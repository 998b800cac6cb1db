/*
 * Resolves the session handle to its port driver, which does the search; an unknown handle yields
 * no ROMs.
 */
#include "platform/tmex/network_search.h"

#include "platform/tmex/result_codes.h"
#include "platform/tmex/session_table.h"

namespace qtm614::tmex {

SearchOutcome searchNetwork(std::int32_t session, bool alarmOnly) {
  PortDriver* d = findSession(session);
  if (d == nullptr) return SearchOutcome{kInvalidSession, {}};
  return d->search(alarmOnly);
}

}  // namespace qtm614::tmex
