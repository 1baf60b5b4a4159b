#!/usr/bin/env bash
# Makes a demo program folder: settings naming one virtual card (192 x 64,
# full colour, inner code 1_2_3_4_5_6_7_8) and its sample playbill (a
# scrolling welcome text in Chinese and English, a clock and a picture; a
# count-down on a second page).
# Usage: make-workspace.sh DIR [PORT]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=${1:?usage: make-workspace.sh DIR [PORT]}
PORT=${2:-8900}
mkdir -p "$DIR/prgFiles" "$DIR/picFiles" "$DIR/txtFiles" "$DIR/tblFiles"
DIR=$(cd "$DIR" && pwd)
cp "$HERE/welcome.bmp" "$DIR/picFiles/welcome.bmp"
# The program file is in the GBK code page: replace the folder byte-wise.
LC_ALL=C sed "s#@DEMO@#$DIR#g" "$HERE/Demo.prg.in" > "$DIR/prgFiles/Demo.prg"
printf '%s\r\n' \
    '[CardsInfo]' \
    'Demo card=192,64,prgFiles/Demo.prg,1_2_3_4_5_6_7_8,127.0.0.2,,60' \
    '[CommSet]' \
    'CommMode=' \
    'CommParam01=' \
    "CommParam02=$PORT" \
    '[ServerIP]' \
    'ServerIP=127.0.0.1' \
    '[IsShowMulNetCard]' \
    'IsShowMulNetCard=0' \
    '[IsShowTips]' \
    'IsShowTips=1' \
    '[IsOPenSearch]' \
    'IsOPenSearch=0' \
    '[CodePage]' \
    'CodePage=GBK' > "$DIR/SetCfg.ini"
