// The site's rule for equal times, a step over the program's rankings: the
// terminal, the level list and the export list equal times by row and rank
// them one after the other; the site, which knows the history, lists them in
// the order they were set and gives them one rank.
#pragma once

#include "site/record_history.h"
#include "site/site_book.h"

namespace varnatek {

// Orders every ranking of the site anew and numbers it again: equal times
// share a rank and the next rank skips past them (1, 1, 3); among equal
// times the players come before the record rows (which never take the
// credit from a player), and then whoever set the time first, by the
// history, and by row where the history cannot tell. The first line of a
// level's ranking is then the holder its record history names.
void ShareRanks(SiteBook& site, const RecordHistory& history);

}  // namespace varnatek
