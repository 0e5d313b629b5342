# Sourced by the mail bench scripts: one copy of the program ($exe) driven through its console as
# the coproc PROGRAM, on the mail test servers ($state, a servers.sh state file).

# Reads the program's output until a line holds the text, at most SECONDS.
wait_for() {  # text seconds
  local line
  while IFS= read -r -t "$2" -u "${PROGRAM[0]}" line; do
    [[ $line == *"$1"* ]] && return 0
  done
  return 1
}

# Starts the program in its home on the servers (a servers file, $state by default).
start() {  # home [servers]
  # exec: the coproc is the program itself, so that a kill reaches it and its memory is its own
  coproc PROGRAM { TMPDIR="$1" HOME="$1" TZ=UTC exec "$exe" --home "$1" 2>>"$1/log"; }
  echo "mail servers ${2:-$state}" >&"${PROGRAM[1]}"
  wait_for "mail servers:" 30
}

# As a crash: SIGKILL.
stop() {
  [[ -n ${PROGRAM_PID:-} ]] || return 0
  kill -9 "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
}
