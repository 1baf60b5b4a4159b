#!/usr/bin/env bash
# test_package.sh BUILD_DIR SOURCE_DIR: builds the Debian package, unpacks it
# into a temporary root and checks the installed suite there.
set -euo pipefail
BUILD=$(realpath "$1")
SRC=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
PROGRAMS=(signstudio cardsetup virtualcard signctl)
WINDOWED=(signstudio cardsetup)

# The package, built apart from the build folder's own.
if ! (cd "$BUILD" && cpack -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log" >&2
    fail "cpack could not build the package"
fi
DEB=$(ls "$WORK"/out/signstudio_*.deb)
[ -f "$DEB" ] || fail "no signstudio_*.deb made"
FIELDS=$(dpkg-deb -f "$DEB" Package Version Depends)
echo "$FIELDS"
grep -q '^Package: signstudio$' <<<"$FIELDS" || fail "package name"
grep -Eq '^Depends:.*libqt6widgets6' <<<"$FIELDS" || fail "Qt libraries missing from Depends (shlibdeps)"
grep -Eq '^Depends:.*libc6' <<<"$FIELDS" || fail "libc6 missing from Depends (shlibdeps)"
for font in fonts-wqy-zenhei fonts-wqy-microhei fonts-arphic-ukai fonts-arphic-uming fonts-dejavu-core; do
    grep -Eq "^Depends:.*\\b$font\\b" <<<"$FIELDS" || fail "font package $font missing from Depends"
done
# Every font package the set-up installs for the renderer is a dependency.
for font in $(grep -o 'fonts-[a-z0-9-]*' "$SRC/scripts/setup.sh" | sort -u); do
    grep -Eq "^Depends:.*\\b$font\\b" <<<"$FIELDS" || fail "font package $font of the set-up missing from Depends"
done

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
U=$ROOT/usr
need() { [ -e "$1" ] || fail "missing: ${1#"$ROOT"}"; }

# Programs and man pages.
for p in "${PROGRAMS[@]}"; do
    [ -x "$U/bin/$p" ] || fail "program $p not installed in /usr/bin"
    need "$U/share/man/man1/$p.1.gz"
    zcat "$U/share/man/man1/$p.1.gz" | grep -q "^\.TH ${p^^} 1" || fail "man page of $p has no .TH ${p^^} 1 header"
    if ldd "$U/bin/$p" | grep -q 'not found'; then
        ldd "$U/bin/$p" >&2
        fail "$p needs a library that is not found"
    fi
done

# Starting the installed programs: with a home of their own and no display.
export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/.local/share XDG_CONFIG_HOME=$WORK/home/.config
export XDG_RUNTIME_DIR=$WORK/run SIGN_LOCK_DIR=$WORK/run QT_QPA_PLATFORM=offscreen
unset SIGN_PROGRAM_DIR
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
VERSION=$(dpkg-deb -f "$DEB" Version)
run() { # run PROGRAM ARG...: output of a printing option; must exit 0 within 20 s
    local out rc=0
    out=$(timeout 20 "$U/bin/$1" "${@:2}" 2>&1) || rc=$?
    [ "$rc" -eq 0 ] || { echo "$out" >&2; fail "$* exited with $rc"; }
    printf '%s\n' "$out"
}
for p in "${WINDOWED[@]}"; do
    [ "$(run "$p" --version)" = "$p $VERSION" ] || fail "$p --version does not print \"$p $VERSION\""
    grep -q "^Usage: $p" <<<"$(run "$p" --help)" || fail "$p --help prints no usage"
done
grep -q "^Usage: .*virtualcard \[options\]" <<<"$(run virtualcard --help)" || fail "virtualcard --help prints no usage"
grep -q "^Usage:" <<<"$(run signctl --help)" || fail "signctl --help prints no usage"
grep -q "^Usage:" <<<"$(run signctl serve --help)" || fail "signctl serve --help prints no usage"
# signctl serve as a systemd user service, with its settings file.
UNIT=$ROOT/usr/lib/systemd/user/signctl-serve.service
need "$UNIT"
grep -q '^ExecStart=/usr/bin/signctl serve --settings %h/.config/signctl/serve.conf$' "$UNIT" || fail "the unit does not start signctl serve with its settings file"
need "$U/share/signstudio/serve.conf"
run signctl serve --settings "$U/share/signstudio/serve.conf" --help >/dev/null || fail "the packaged serve.conf is not accepted"
[ ! -e "$XDG_DATA_HOME/signstudio" ] || fail "--help or --version made the program folder"

# The man pages of the option-rich programs name every option --help lists.
for p in virtualcard signctl cardsetup; do
    page=$(zcat "$U/share/man/man1/$p.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
    help=$(run "$p" --help)
    [ "$p" = signctl ] && help+=$(run signctl serve --help)
    for opt in $(grep -oE '(^|[[:space:],])--[a-z][a-z0-9-]*' <<<"$help" | grep -oE -- '--[a-z0-9-]+' | sort -u); do
        grep -qe "$opt" <<<"$page" || fail "man page of $p does not describe $opt, which --help lists"
    done
done

# Installed, signstudio keeps its files in the per-user folder: made at the
# first start, the settings saved there when it closes.
USERDIR=$XDG_DATA_HOME/signstudio
timeout 60 "$U/bin/signstudio" >"$WORK/first.log" 2>&1 &
PID=$!
for _ in $(seq 1 150); do
    [ -d "$USERDIR" ] && break
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.2
done
[ -d "$USERDIR" ] || { cat "$WORK/first.log" >&2; fail "the first start made no ~/.local/share/signstudio"; }
sleep 1
kill -TERM "$PID" 2>/dev/null || true
wait "$PID" 2>/dev/null || true
[ -f "$USERDIR/SetCfg.ini" ] || { cat "$WORK/first.log" >&2; fail "closing saved no ~/.local/share/signstudio/SetCfg.ini"; }
[ ! -e "$U/bin/SetCfg.ini" ] || fail "settings written beside the installed program"

# Desktop entries, icons and metainfo.
for app in signstudio cardsetup; do
    entry=$U/share/applications/$app.desktop
    need "$entry"
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $app.desktop"
    for key in 'Name' 'Name\[zh_CN\]' 'Name\[zh_TW\]' 'Comment' 'Comment\[zh_CN\]' 'Comment\[zh_TW\]'; do
        grep -q "^$key=." "$entry" || fail "$app.desktop has no $key"
    done
    exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$U/bin/$exe" ] || fail "$app.desktop starts $exe, which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    need "$U/share/icons/hicolor/scalable/apps/$icon.svg"
    for size in 16 24 32 48 64 128 256; do
        png=$U/share/icons/hicolor/${size}x${size}/apps/$icon.png
        need "$png"
        file "$png" | grep -q "PNG image data, $size x $size" || fail "${png#"$ROOT"} is not a $size x $size PNG"
    done
done
META=$U/share/metainfo/org.signstudio.signstudio.metainfo.xml
need "$META"
appstreamcli validate --no-net "$META" || fail "appstreamcli rejects the metainfo"
launch=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$META")
need "$U/share/applications/$launch"

# The guide, with every page and picture it refers to.
GUIDE=$U/share/signstudio/guide
need "$GUIDE/index.html"
for page in "$SRC"/doc/guide/*.md; do
    need "$GUIDE/$(basename "${page%.md}").html"
done
bash "$SRC/tests/package/test_guide_links.sh" "$SRC/doc/guide" "$GUIDE"
echo "package checked: $(basename "$DEB")"
