#!/usr/bin/env bash
# Runs the optimised `velto` on a virtual X server in the three ways that
# once ended in a heap-corruption abort at exit (the 3D view's GL context
# outliving its X window, which the sanitizer build does not show), N times
# each, and prints how many runs exited with 0:
#   window    opens a model, then the window is closed as a window manager
#             closes it (WM_DELETE_WINDOW)
#   mcp       `--mcp --render`: opens a model, measures, input ends
#   smoke     `--llm-smoke` against a scripted gateway on 127.0.0.1
#
#   bench/app/exit_runs.sh <build>/app/velto [runs=10]
set -uo pipefail

program="$(realpath "$1")"
runs="${2:-10}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
model="$root/../shared/testdata/step/azv_clamp.step"
xvfb=(xvfb-run -a -s "-screen 0 1600x1000x24")

# Sends WM_DELETE_WINDOW to the top-level window of the given title once it
# exists, as a window manager does when the user closes it.
closer="$(mktemp)"
trap 'rm -f "$closer"' EXIT
cat >"$closer" <<'EOF'
import ctypes, ctypes.util, subprocess, sys, time
title = sys.argv[1]
deadline = time.time() + 120
window = None
while time.time() < deadline and window is None:
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if '"' + title + '"' in line:
            window = int(line.split()[0], 16)
            break
    time.sleep(0.5)
if window is None:
    sys.exit("no window titled " + title)
time.sleep(1.0)
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
display = x.XOpenDisplay(None)
protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
delete = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


event = ClientMessage(type=33, send_event=1, display=display, window=window, message_type=protocols, format=32)
event.data[0] = delete
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
EOF

run_window() {
  local dir="$1"
  cp "$model" "$dir/"
  HOME="$dir" XDG_CONFIG_HOME="$dir/config" "${xvfb[@]}" bash -c '
    "$1" "$2" &
    pid=$!
    /usr/bin/python3 "$3" "Velto - azv_clamp.step" || kill $pid
    wait $pid' _ "$program" "$dir/azv_clamp.step" "$closer" >/dev/null 2>"$dir/err"
}

run_mcp() {
  local dir="$1"
  cp "$model" "$dir/"
  printf '%s\n' \
    '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"open_step","arguments":{"path":"'"$dir"'/azv_clamp.step"}}}' \
    '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"measure_edge","arguments":{"id":"E1"}}}' \
    | HOME="$dir" XDG_CONFIG_HOME="$dir/config" "${xvfb[@]}" "$program" --mcp --render >"$dir/out" 2>"$dir/err"
}

run_smoke() {
  local dir="$1"
  cp "$model" "$dir/"
  cat >"$dir/script.json" <<EOF
[{"body": {"choices": [{"message": {"role": "assistant", "content": "",
   "tool_calls": [{"id": "c1", "type": "function",
     "function": {"name": "open_step", "arguments": "{\"path\": \"$dir/azv_clamp.step\"}"}}]}}]}},
 {"body": {"choices": [{"message": {"role": "assistant", "content": "",
   "tool_calls": [{"id": "c2", "type": "function",
     "function": {"name": "measure_edge", "arguments": "{\"id\": \"E1\"}"}}]}}]}},
 {"body": {"choices": [{"message": {"role": "assistant", "content": "Done."}}]}}]
EOF
  /usr/bin/python3 "$root/tests/support/loopback_chat_server.py" "$dir/script.json" "$dir/log.jsonl" >"$dir/port" &
  local server=$!
  for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
  mkdir -p "$dir/config/Velto"
  printf '[llm]\nbaseUrl=http://127.0.0.1:%s/api/v1\nmodel=vendor/smoke\n' "$(head -1 "$dir/port")" \
    >"$dir/config/Velto/Velto.conf"
  HOME="$dir" XDG_CONFIG_HOME="$dir/config" OPENROUTER_API_KEY=sk-exit-runs \
    "${xvfb[@]}" "$program" --llm-smoke "$dir/azv_clamp.step" >"$dir/out" 2>"$dir/err"
  local status=$?
  kill "$server" 2>/dev/null
  return $status
}

for mode in window mcp smoke; do
  passed=0
  codes=()
  for _ in $(seq "$runs"); do
    dir="$(mktemp -d)"
    "run_$mode" "$dir"
    code=$?
    codes+=("$code")
    [ "$code" -eq 0 ] && passed=$((passed + 1))
    rm -rf "$dir"
  done
  echo "$mode: exit 0 in $passed of $runs runs (codes: ${codes[*]})"
done
