#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, checks the desktop entry, the URL
# handler, a start and a second start with a link, then removes it and checks nothing is left.
# Usage: check_deb.sh <source dir> <work dir>. Exits 77 (skipped) without root or dpkg.
set -euo pipefail
source_dir=$1
work=$2
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "dpkg is not installed"
if dpkg-query -W -f='${Status}' talvo 2>/dev/null | grep -q 'installed'; then
    skip "a talvo package is installed on this machine already; it is left alone"
fi

rm -rf "$work/dist" "$work/home" "$work/run"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
TALVO_DIST_DIR="$work/dist" TALVO_PACKAGE_BUILD_DIR="$source_dir/build-package" "$source_dir/scripts/package.sh"
deb=$(ls "$work"/dist/talvo_*.deb)

# What the package declares and carries.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 libqt6keychain1 libsimdjson; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/talvo ./usr/share/applications/talvo.desktop ./usr/share/icons/hicolor/scalable/apps/talvo.svg
          ./usr/share/doc/talvo/copyright ./usr/share/doc/talvo/fonts-Geist-OFL.txt)
for size in 16 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/talvo.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
    dpkg-query -W -f='${Status}' talvo 2>/dev/null | grep -q 'installed' && dpkg --purge talvo >/dev/null
    true
}
trap cleanup EXIT

dpkg -i "$deb" >/dev/null || fail "dpkg could not install the package"
installed_files=$(dpkg-query -L talvo)

desktop-file-validate /usr/share/applications/talvo.desktop || fail "the desktop entry is not valid"
grep -q '^NoDisplay=true' /usr/share/applications/talvo.desktop && fail "the desktop entry hides TALVO from the menu"
handler=$(env -i PATH="$PATH" HOME="$work/home" xdg-mime query default x-scheme-handler/talvo)
[ "$handler" = talvo.desktop ] || fail "talvo:// links open '$handler', not talvo.desktop"

# The installed program starts; a second start hands its link over and leaves.
talvo_env=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
           QT_LOGGING_RULES="talvo.host.info=true")
"${talvo_env[@]}" /usr/bin/talvo >"$work/first.log" 2>&1 &
program=$!
for _ in $(seq 100); do
    [ -S "$work/run/app.talvo.client.instance" ] && break
    kill -0 "$program" 2>/dev/null || fail "the installed program ended at start: $(cat "$work/first.log")"
    sleep 0.2
done
[ -S "$work/run/app.talvo.client.instance" ] || fail "the installed program never took its instance socket"
timeout 30 "${talvo_env[@]}" /usr/bin/talvo 'talvo://auth/link#token=package-test' >"$work/second.log" 2>&1 \
    || fail "the second start did not hand over and leave"
for _ in $(seq 50); do
    grep -q "handed over a link" "$work/first.log" && break
    sleep 0.2
done
grep -q "handed over a link" "$work/first.log" || fail "the running program did not receive the link: $(cat "$work/first.log")"
grep -q "package-test" "$work/first.log" && fail "the link's token was logged"
kill -0 "$program" 2>/dev/null || fail "the running program ended after the second start"
[ -e "$work/home/.local/share/applications/talvo.desktop" ] && fail "the packaged program wrote a desktop entry of its own"
kill "$program"
wait "$program" 2>/dev/null || true
program=

# Removing the package leaves none of its files behind.
dpkg --purge talvo >/dev/null || fail "dpkg could not remove the package"
while IFS= read -r path; do
    [ -f "$path" ] && fail "$path is left after removal"
done <<<"$installed_files"
[ -e /usr/share/doc/talvo ] && fail "/usr/share/doc/talvo is left after removal"
echo "The package installs, opens talvo:// links in the running program and uninstalls cleanly."
