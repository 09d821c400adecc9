#!/usr/bin/env bash
# scripts/run-demo on an address of ZEPHRO_LISTEN: it starts the server there (not on the default
# port, where another person's server may listen) and points the client at that address. The build
# folder is a stand-in whose targets build nothing, with a zephro-server that only listens and a
# zephro that writes down what it was given.
set -euo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
SERVER_PID_FILE="$WORK/server.pid"
cleanup() {
  if [[ -s "$SERVER_PID_FILE" ]]; then kill "$(cat "$SERVER_PID_FILE")" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

BUILD="$WORK/build"
mkdir -p "$WORK/project" "$BUILD" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cat >"$WORK/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(standin NONE)
foreach(t zephro zephro-server exLogin exDemoGrid exDemoForm exDemoRozvrh exDemoStudPlan exDlgModInfo)
  add_custom_target(${t})
endforeach()
CMAKE
cmake -S "$WORK/project" -B "$BUILD" -G Ninja >/dev/null

# zephro-server: "init" and "module add" succeed; "serve" listens on --listen until it is stopped.
cat >"$BUILD/zephro-server" <<SERVER
#!/usr/bin/env bash
[[ "\$1" == serve ]] || exit 0
echo \$\$ >"$SERVER_PID_FILE"
printf '%s\n' "\$@" >"$WORK/server.args"
while [[ \$# -gt 0 && "\$1" != --listen ]]; do shift; done
exec /usr/bin/python3 -c '
import socket, sys
host, port = sys.argv[1].rsplit(":", 1)
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((host, int(port))); s.listen(8)
while True: s.accept()[0].close()
' "\$2"
SERVER
# With client.waits present it runs until it is stopped, and notes whether the server still
# listened when the stop came.
cat >"$BUILD/zephro" <<CLIENT
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$WORK/client.args"
cat "\$ZEPHRO_DEPLOYMENT" >"$WORK/client.deployment"
if [[ -f "$WORK/client.waits" ]]; then
  on_term() {
    if (exec 3<>"/dev/tcp/\${ZEPHRO_LISTEN%:*}/\${ZEPHRO_LISTEN##*:}") 2>/dev/null; then echo up; else echo down; fi \\
      >"$WORK/client.server-at-stop"
    exit 0
  }
  trap on_term TERM
  echo \$\$ >"$WORK/client.pid"
  while :; do sleep 0.1; done
fi
CLIENT
chmod +x "$BUILD/zephro-server" "$BUILD/zephro"

PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
WEB_PORT=$((PORT == 65535 ? PORT - 1 : PORT + 1))
cd "$SOURCE_DIR"
XDG_RUNTIME_DIR="$WORK/runtime" TMPDIR="$WORK" ZP_RUN_BUILD_DIR="$BUILD" ZEPHRO_LISTEN="127.0.0.1:$PORT" \
  ZEPHRO_WEB_LISTEN="127.0.0.1:$WEB_PORT" timeout 120 scripts/run-demo /u:demo || fail "run-demo failed"

[[ -f "$WORK/server.args" ]] || fail "no server was started"
grep -qx -- "127.0.0.1:$PORT" "$WORK/server.args" || fail "the server listens elsewhere: $(tr '\n' ' ' <"$WORK/server.args")"
[[ -f "$WORK/client.args" ]] || fail "the client did not run"
grep -qx -- "/s:127.0.0.1" "$WORK/client.args" || fail "client arguments: $(tr '\n' ' ' <"$WORK/client.args")"
grep -qx -- "/u:demo" "$WORK/client.args" || fail "the extra argument did not reach the client"
grep -qx -- "development = $PORT" "$WORK/client.deployment" ||
  fail "the client's deployment names another port: $(tr '\n' ' ' <"$WORK/client.deployment")"
# The browser's home page is the web page that the server started here serves.
grep -A1 -x -- "--web-listen" "$WORK/server.args" | grep -qx -- "127.0.0.1:$WEB_PORT" ||
  fail "the server serves no web page at 127.0.0.1:$WEB_PORT: $(tr '\n' ' ' <"$WORK/server.args")"
grep -qx -- "browser-home = https://127.0.0.1:$WEB_PORT/" "$WORK/client.deployment" ||
  fail "the client's deployment names another home page: $(tr '\n' ' ' <"$WORK/client.deployment")"
# The server started here is stopped when the client ends.
for _ in $(seq 1 100); do kill -0 "$(cat "$SERVER_PID_FILE")" 2>/dev/null || break; sleep 0.1; done
kill -0 "$(cat "$SERVER_PID_FILE")" 2>/dev/null && fail "the server outlived the client"

# A stop signal to run-demo's process group (Ctrl+C in its terminal, a logout) ends the client
# while the server still listens, so the client can store its settings there; the server goes
# after the client.
touch "$WORK/client.waits"
rm -f "$SERVER_PID_FILE" "$WORK/client.pid"
PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
XDG_RUNTIME_DIR="$WORK/runtime" TMPDIR="$WORK" ZP_RUN_BUILD_DIR="$BUILD" ZEPHRO_LISTEN="127.0.0.1:$PORT" \
  setsid scripts/run-demo /u:demo &
DEMO=$!
for _ in $(seq 1 1200); do [[ -s "$WORK/client.pid" ]] && break; sleep 0.1; done
[[ -s "$WORK/client.pid" ]] || { kill -TERM -- "-$DEMO" 2>/dev/null; fail "the waiting client did not start"; }
kill -TERM -- "-$DEMO"
wait "$DEMO" 2>/dev/null || true
[[ "$(cat "$WORK/client.server-at-stop" 2>/dev/null)" == up ]] ||
  fail "the server was gone when the client was stopped: $(cat "$WORK/client.server-at-stop" 2>/dev/null)"
for _ in $(seq 1 100); do kill -0 "$(cat "$SERVER_PID_FILE")" 2>/dev/null || break; sleep 0.1; done
kill -0 "$(cat "$SERVER_PID_FILE")" 2>/dev/null && fail "the server outlived the stopped client"
echo "PASS"
