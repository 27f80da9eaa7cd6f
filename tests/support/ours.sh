# Sourced by the test scripts that start processes and stop them by process id when they end.
# ours PID: the process still runs and is one this script started. A process that ended long ago
# may have left its number to another program's process (the numbers wrap on a busy machine), so
# a script signals only what `ours` says is its own.
ours() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    set -- ${stat##*) }
    [ "$1" != Z ] && [ "$2" = "$$" ]
}
