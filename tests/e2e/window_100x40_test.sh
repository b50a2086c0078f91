# The whole session through a window on a terminal of 100x40 (see
# window_session.sh).
columns=100 rows=40
source "$(dirname "$0")/window_session.sh"
