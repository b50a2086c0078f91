# The whole session through a window on a terminal of 80x30 (see
# window_session.sh).
columns=80 rows=30
source "$(dirname "$0")/window_session.sh"
