# shellcheck shell=bash
# A private display and a private JACK server for one test or benchmark run; both end with
# the caller (call x11env_cleanup from an EXIT trap).

x11env_pids=()
x11env_dir=$(mktemp -d)

# Programs are ended before the servers they use (the caller kills its own first), and each
# server with SIGTERM so that it gives its JACK registry slot back.
x11env_cleanup() {
  local p i
  for p in "${x11env_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${x11env_pids[@]}"; do
    for i in $(seq 60); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$x11env_dir"
}

# Starts Xvfb on a free display number (Xvfb picks it) and exports DISPLAY. -noreset: without
# it the server resets whenever its last client leaves, and a program connecting just then is
# refused.
x11env_start_xvfb() {
  local fifo="$x11env_dir/displayfd" n=""
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -dpi 96 -noreset 3>"$fifo" 2>"$x11env_dir/xvfb.log" &
  x11env_pids+=($!)
  for _ in $(seq 100); do
    n=$(tr -d '[:space:]' <"$fifo")
    [ -n "$n" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
  x11env_xvfb_pid=${x11env_pids[-1]}
}

# Says whether the private X server still runs, for a failure message.
x11env_xvfb_state() {
  if kill -0 "${x11env_xvfb_pid:-0}" 2>/dev/null; then
    echo "X server $DISPLAY running"
  else
    echo "X server $DISPLAY has ended: $(tail -n 3 "$x11env_dir/xvfb.log" 2>/dev/null | tr '\n' ' ')"
  fi
}

# Starts a private JACK server (dummy driver, synchronous) and points ZELK at it. The name
# comes from the small pool the C++ test servers use ("zelk-test-0" ...): JACK's registry has
# eight server slots, and a slot left by a server that did not end cleanly is only taken back
# by a server of the same name.
x11env_start_jack() {
  local deadline=$((SECONDS + 30)) name pid
  export ZELK_MIDI_API=jack
  while [ "$SECONDS" -lt "$deadline" ]; do
    for name in zelk-test-0 zelk-test-1 zelk-test-2 zelk-test-3; do
      # A name whose server answers is in use by another run.
      JACK_DEFAULT_SERVER=$name timeout 2 jack_lsp >/dev/null 2>&1 && continue
      jackd -n "$name" --no-realtime -S -d dummy -r 48000 -p 256 >"$x11env_dir/jackd.log" 2>&1 &
      pid=$!
      for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        if JACK_DEFAULT_SERVER=$name timeout 2 jack_lsp >/dev/null 2>&1; then
          export JACK_DEFAULT_SERVER=$name
          x11env_pids+=("$pid")
          return 0
        fi
        sleep 0.05
      done
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    done
    sleep 0.5
  done
  echo "no private JACK server could be started: $(tail -n 3 "$x11env_dir/jackd.log" 2>/dev/null | tr '\n' ' ')" >&2
  return 1
}
