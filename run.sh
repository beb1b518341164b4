#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the game with the
# given arguments (a window when a display exists, otherwise headless).
#
# Unless the arguments name a content server of their own (--content-url or
# --serve-content), the local content server serves content/ on a free
# loopback port with a signing key made for this run, the game is pointed at
# it, and the server stops when the game ends.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup >&2
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRB_TESTS=OFF -DRB_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)" --target rhymblast2 rb_content_server >&2

for arg in "$@"; do
  case "$arg" in
    --content-url | --content-url=* | --serve-content | --serve-content=*) exec build-release/rhymblast2 "$@" ;;
  esac
done

# The key reaches the server and the game through the environment, never the
# process list.
RHYMBLAST2_CDN_KEY="$(python3 -c 'import secrets, string; print("".join(secrets.choice(string.ascii_lowercase) for _ in range(32)))')"
export RHYMBLAST2_CDN_KEY
announce="$(mktemp)"
# The host's simulated Java side reports no package: song files are signed
# with the empty page key.
build-release/rb_content_server --root content --port 0 --prefix /rb2/ --page-key "" >"$announce" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$announce"' EXIT

url=""
for _ in $(seq 200); do
  line="$(head -n 1 "$announce")"
  if [ -n "$line" ]; then
    url="${line#listening on }"
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$url" ]; then
  echo "run.sh: the local content server did not start" >&2
  exit 1
fi

build-release/rhymblast2 --content-url "$url" --time-url "${url%/rb2/}/time" "$@"
