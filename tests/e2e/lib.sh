# Helpers for the end-to-end tests: the real program in a real window,
# driven with xdotool. Every wait is on a condition, bounded in time.

# How long a wait may go on before the test gives up. Generous: it has to
# fit a cold start on a fresh machine (the first Wine programs in a new
# prefix take seconds each), and a condition that holds ends it at once.
PATIENCE=${ORVEL_E2E_PATIENCE:-90}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false at the limit.
wait_for() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The id of the first visible window whose name matches the pattern.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

has_window() { [[ -n "$(window_named "$1")" ]]; }

title_of() { xdotool getwindowname "$1" 2>/dev/null; }

title_is() { [[ "$(title_of "$1")" == "$2" ]]; }

file_holds() { [[ -f "$1" ]] && [[ "$(cat "$1")" == "$2" ]]; }

# The window is the active one; asked for again while it is not (the window
# manager may hand the activation elsewhere once more after a late map).
is_active() {
  [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]] && return 0
  timeout 10 xdotool windowactivate "$1" >/dev/null 2>&1
  return 1
}

# Takes the input focus away from the window and gives it back. Wine may
# miss an activation, or lose its own focus to a program it started that
# shows no window, while the display's focus stays on the window: then
# nothing tells Wine of it again until the focus really moves.
refocus() {
  local root
  root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  [[ -n "$root" ]] && timeout 10 xdotool windowfocus "$root" >/dev/null 2>&1
  timeout 10 xdotool windowfocus "$1" >/dev/null 2>&1
}

# Brings the window to the front and waits until it is there.
activate() { wait_for "$PATIENCE" is_active "$1" || fail "window $1 becomes active"; }

# A control's text, or the number of the focused control, of a window of
# the Windows program: control_text CAPTION NUMBER|focus (under Wine, with
# control_text.exe from $tools). A Wine start can take seconds on a cold
# prefix; one that hangs is cut off, and the wait around it tries again.
control_text() { timeout 30 wine "$tools/control_text.exe" "$@" 2>/dev/null; }

# has_focus WINDOW CONTROL: the window is active and, for the Windows
# program, the control with that number has the keyboard focus in it.
# Where the window is active on the display yet the focus is elsewhere
# (on no control, or on one of the window that was active before), Wine
# has not heard of the activation, and will not while the display's focus
# stays where it is: see refocus.
has_focus() {
  is_active "$1" || return 1
  [[ "$program" == *.exe ]] || return 0
  [[ "$(control_text "$(title_of "$1")" focus)" == "$2" ]] && return 0
  refocus "$1"
  return 1
}

# to_editor WINDOW: waits until the editor (control 11) has the keyboard
# focus; a key pressed before that is lost under Wine.
to_editor() { wait_for "$PATIENCE" has_focus "$1" 11 || fail "the editor of window $1 takes the keyboard"; }

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# close_program WINDOW PROCESS COMMAND...: asks the program to close with
# COMMAND (a key press, the window manager's close) and waits until the
# process has ended. A window can be on screen a moment before its program
# heeds its input (under Wine most of all), and a request in that moment is
# lost: while the window is still there, it is asked again every few
# seconds.
close_program() {
  local window=$1 process=$2
  shift 2
  local deadline=$((SECONDS + PATIENCE))
  until process_gone "$process"; do
    ((SECONDS < deadline)) || return 1
    xdotool getwindowname "$window" >/dev/null 2>&1 && "$@"
    wait_for 5 process_gone "$process" && return 0
  done
}

# press_in WINDOW KEY...: the keys, once the window is the active one.
press_in() { is_active "$1" && xdotool key --clearmodifiers "${@:2}"; }

fail() {
  echo "FAIL: $*"
  if [[ -n "${pid:-}" ]]; then
    if process_gone "$pid"; then
      wait "$pid" 2>/dev/null
      echo "  the program has ended, with status $?"
    else
      echo "  the program still runs"
    fi
  fi
  if [[ -s "${program_log:-}" ]]; then
    echo "  what the program printed, the last lines:"
    tail -n 20 "$program_log" | sed 's/^/    /'
  fi
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  window on screen: '$(xdotool getwindowname "$id" 2>/dev/null)'"
  done
  if [[ -n "${ORVEL_SHOTS:-}" ]]; then
    import -window root "$ORVEL_SHOTS/failure-$(date +%s).png" 2>/dev/null || true
  fi
  exit 1
}

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" || fail "$what"
  echo "ok: $what"
}

# The display's keyboard layout, kept by remember_layout and given back by
# restore_layout (a test that changes it may run on the user's display).
remember_layout() {
  local query
  query=$(setxkbmap -query 2>/dev/null)
  saved_layout=$(awk '/^layout:/ {print $2}' <<<"$query")
  saved_variant=$(awk '/^variant:/ {print $2}' <<<"$query")
}
restore_layout() {
  [[ -n "${saved_layout:-}" ]] && setxkbmap -layout "$saved_layout" -variant "${saved_variant:-}" 2>/dev/null
  return 0
}

# use_program EXE WORK: the program under test, copied to WORK/Tools (its
# data folder goes beside it). A Windows build (.exe) runs under Wine and
# takes its paths in Windows form (Z:\...); the native one runs as it is.
use_program() {
  mkdir -p "$2/Tools"
  if [[ "$1" == *.exe ]]; then
    program=$2/Tools/orvel.exe
    launcher=(wine)
    # The Wine prefix's user folders are shared by the tests: a rescue
    # copy an earlier test left there is not this test's to show.
    rm -f "${WINEPREFIX:-$HOME/.wine}"/drive_c/users/*/AppData/Local/Orvel/"rescue copies.txt"
  else
    program=$2/Tools/orvel
    launcher=()
  fi
  cp "$1" "$program"
  program_log=$2/program.log
  # The user's private data (where rescue copies are recorded) belongs to
  # the test, not to whoever runs it.
  export XDG_STATE_HOME=$2/state
}

# The program's form of a path.
program_path() {
  if [[ "$program" == *.exe ]]; then
    printf 'Z:%s' "$(sed 's|/|\\|g' <<<"$1")"
  else
    printf '%s' "$1"
  fi
}

# start_program ARGS...: starts it in the background; $pid is its process.
start_program() {
  "${launcher[@]}" "$program" "$@" >>"$program_log" 2>&1 &
  pid=$!
}

# note_on_stick FOLDER NAME TEXT: a note in a folder of its own under
# $work (a USB stick, a share), shown, with words saved, then the folder
# removed and more words typed, which can no longer be written. $win is
# its window.
note_on_stick() {
  local folder=$work/$1 name=$2
  mkdir "$folder"
  printf '%s' "$3" > "$folder/$name"
  start_program "$(program_path "$folder/$name")"
  check "the note $name opens" wait_for "$PATIENCE" has_window "^Orvel - ${name//./\\.} \\[${#3} ch\\] \$"
  win=$(window_named "^Orvel - ${name//./\\.}")
  to_editor "$win"
  xdotool key --clearmodifiers ctrl+End
  xdotool type --delay 40 " saved"
  check "typing reaches the note" wait_for "$PATIENCE" file_holds "$folder/$name" "$3 saved"
  check "and the title turns clean" wait_for "$PATIENCE" title_is "$win" "Orvel - $name [$((${#3} + 6)) ch] "
  rm -rf "$folder"
  xdotool type --delay 40 " lost"
  # The marker stays while the save fails, the count catching up.
  check "the words that cannot be written keep the marker" \
    wait_for "$PATIENCE" title_is "$win" "Orvel - $name* [$((${#3} + 11)) ch] "
}

# The rescue copies of a note in the data folder ($data): "name (not saved
# YYYY-MM-DD HH-MM-SS).ext", one a line.
rescue_copies() {
  local stem=${1%.*} ext=.${1##*.}
  find "$data" -maxdepth 1 -type f -name "$stem (not saved [0-9-]* [0-9-]*)$ext" | sort
}
# Exactly one rescue copy of the note, holding exactly the text.
rescued_as() {
  local copies
  copies=$(rescue_copies "$1")
  [[ -n "$copies" && "$(wc -l <<<"$copies")" -eq 1 ]] && file_holds "$copies" "$2"
}
