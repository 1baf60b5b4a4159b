#!/usr/bin/env bash
# Installs what is needed, builds, and starts signstudio in a demo workspace
# with a virtual card talking to it over loopback. DEMO_RESET=1 makes the
# workspace afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
DEMO=${DEMO_DIR:-$HOME/.local/share/signstudio-demo}
PORT=${DEMO_PORT:-8900}
if [ "${DEMO_RESET:-0}" = 1 ]; then
    rm -rf "$DEMO"
fi
if [ ! -f "$DEMO/SetCfg.ini" ]; then
    bash scripts/demo/make-workspace.sh "$DEMO" "$PORT"
fi
cat <<TEXT
Demo workspace: $DEMO
The sample playbill of "Demo card" is on the canvas. Next:
  1. select "Demo card" in the object list (it turns online when the virtual card connects),
  2. press Send,
  3. watch the virtual card's window at the right of the screen show the playbill.
TEXT
"$BUILD_DIR/virtualcard/virtualcard" --server 127.0.0.1 --port "$PORT" --udp-address 127.0.0.2 \
    --width 192 --height 64 --colour 3 --inner-code 1_2_3_4_5_6_7_8 \
    --show --save "$DEMO/virtualcard" --quiet &
VC_PID=$!
trap 'kill $VC_PID 2>/dev/null || true' EXIT
SIGN_PROGRAM_DIR="$DEMO" "$BUILD_DIR/signstudio/app/signstudio"
