#!/usr/bin/env bash
# Makes the user guide's screenshots (doc/guide/*.png) from the real programs:
# signstudio in a demo workspace, a virtual card showing the sample playbill,
# and cardsetup finding virtual cards. Runs under Xvfb inside a private
# network namespace that has nothing but loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SIGN_SCREENSHOTS_INSIDE:-0}" != 1 ]; then
    bash scripts/setup.sh
    bash scripts/build.sh
    exec unshare --net sh -c 'ip link set lo up && SIGN_SCREENSHOTS_INSIDE=1 exec bash "$0"' scripts/screenshots.sh
fi

BUILD_DIR=$(realpath "${BUILD_DIR:-build}")
GUIDE=$(realpath doc/guide)
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    # The programs first, the X server last.
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
export SIGN_LOCK_DIR=$WORK/locks XDG_RUNTIME_DIR=$WORK/run HOME=$WORK/home LANG=C.UTF-8
mkdir -p "$SIGN_LOCK_DIR" "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$WORK/display" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 1 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display")

# window NAME: id of the visible window whose title matches NAME (20 s at most)
window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
# shot ID FILE: saves the window's picture into the guide
shot() {
    sleep "${SETTLE:-2}"
    import -window "$1" "$WORK/shot.png"
    convert "$WORK/shot.png" -strip "$GUIDE/$2"
    echo "saved $2"
}

DEMO=$WORK/demo
bash scripts/demo/make-workspace.sh "$DEMO" 8900 >/dev/null
CARD=(--server 127.0.0.1 --port 8900 --udp-address 127.0.0.2 --width 192 --height 64 --colour 3
      --inner-code 1_2_3_4_5_6_7_8 --quiet)

# The main window with the sample playbill, the virtual card connected.
"$BUILD_DIR/virtualcard/virtualcard" "${CARD[@]}" &
PIDS+=($!)
VC=$!
SIGN_PROGRAM_DIR=$DEMO "$BUILD_DIR/signstudio/app/signstudio" &
PIDS+=($!)
SS=$!
MAIN=$(window "Edit|编辑|編輯|TARVO")
xdotool windowsize "$MAIN" 1100 720 windowmove "$MAIN" 0 0
sleep 3
# Open the first page: its regions on the canvas.
xdotool mousemove --window "$MAIN" 62 137 click 1
SETTLE=2 shot "$MAIN" signstudio-main.png
kill "$SS" "$VC"
wait "$SS" "$VC" 2>/dev/null || true

# The virtual card showing the playbill, sent the way signstudio sends it.
"$BUILD_DIR/virtualcard/virtualcard" "${CARD[@]}" --show &
PIDS+=($!)
VC=$!
timeout 90 "$BUILD_DIR/signctl/signctl" send --program-dir "$DEMO" --card "Demo card" \
    --link tcp:127.0.0.1:8900 --wait 30 >/dev/null
SCREEN=$(window "1_2_3_4_5_6_7_8")
SETTLE=3 shot "$SCREEN" virtualcard-show.png
kill "$VC"
wait "$VC" 2>/dev/null || true

# cardsetup after a search that found two virtual cards.
"$BUILD_DIR/virtualcard/virtualcard" --udp-address 127.0.0.2 --firmware 60 --quiet &
PIDS+=($!)
"$BUILD_DIR/virtualcard/virtualcard" --udp-address 127.0.0.3 --mac 00:A0:C0:01:02:04 \
    --inner-code 1_2_3_4_5_6_7_9 --firmware 53 --quiet &
PIDS+=($!)
# In English, sending from loopback.
mkdir -p "$WORK/setup"
printf '%s\r\n' '[LgType]' 'LgType=2' '[ServerIP]' 'ServerIP=127.0.0.1' \
    '[IsShowMulNetCard]' 'IsShowMulNetCard=0' > "$WORK/setup/SysCfg.ini"
SIGN_PROGRAM_DIR=$WORK/setup "$BUILD_DIR/cardsetup/cardsetup" --broadcast 127.255.255.255 &
PIDS+=($!)
SETUP=$(window "cardsetup|参数|參數|Param|Setup|Config")
xdotool windowmove "$SETUP" 0 0
sleep 2
# Search (the first button), wait for its 11 seconds, then read the first card.
xdotool mousemove --window "$SETUP" 95 37 click 1
sleep 13
xdotool mousemove --window "$SETUP" 650 48 click --repeat 2 --delay 80 1
SETTLE=4 shot "$SETUP" cardsetup-main.png
