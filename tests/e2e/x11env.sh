# shellcheck shell=bash
# A private display and a private JACK server for one test or benchmark run; both end with
# the caller (call x11env_cleanup from an EXIT trap).

x11env_pids=()
x11env_dir=$(mktemp -d)

x11env_cleanup() {
  local p
  for p in "${x11env_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${x11env_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$x11env_dir"
}

# Starts Xvfb on a free display number (Xvfb picks it) and exports DISPLAY.
x11env_start_xvfb() {
  local fifo="$x11env_dir/displayfd" n=""
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -dpi 96 3>"$fifo" 2>/dev/null &
  x11env_pids+=($!)
  for _ in $(seq 100); do
    n=$(tr -d '[:space:]' <"$fifo")
    [ -n "$n" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
}

# Starts a private JACK server (dummy driver, synchronous) and points ZELK at it.
x11env_start_jack() {
  export JACK_DEFAULT_SERVER="zelk-test-$$-$RANDOM"
  export ZELK_MIDI_API=jack
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -S -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
  x11env_pids+=($!)
  for _ in $(seq 100); do
    timeout 2 jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "the private JACK server did not start" >&2
  return 1
}
