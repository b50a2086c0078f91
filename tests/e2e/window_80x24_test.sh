# The whole session through a window on a terminal of 80x24 (see
# window_session.sh).
columns=80 rows=24
source "$(dirname "$0")/window_session.sh"
