#!/usr/bin/env bash
# The Debian package, built from this build folder and unpacked into a clean root: its files
# land under /usr, naming the installed program; every package it depends on exists here; and
# the unpacked program answers --help and --version.
#   debian-package-test.sh BUILD_FOLDER VERSION
# Exits 77 (skipped) where dpkg is missing, unless DOCKHAVEN_REQUIRE_SYSTEM=1.
set -euo pipefail
build=$1
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-query; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed (package dpkg-dev)"
        [ "${DOCKHAVEN_REQUIRE_SYSTEM:-0}" = 1 ] && exit 1
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack did not make the package"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $work/out: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = dockhaven ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version: $(dpkg-deb -f "$deb" Version)"

# Every dependency names a package this machine has installed (the program ran here).
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in libqt6widgets6 libqt6dbus6 libmount1 libudev1 qt6-qpa-plugins udisks2 dbus; do
    grep -Eq "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
IFS=',' read -ra alternatives <<<"$depends"
for entry in "${alternatives[@]}"; do
    found=0
    IFS='|' read -ra choices <<<"$entry"
    for choice in "${choices[@]}"; do
        name=$(sed -E 's/^ *([^ (]+).*/\1/' <<<"$choice")
        if dpkg-query -W -f='${Status}\n' "$name" 2>/dev/null | grep -q "install ok installed"; then
            found=1
        fi
    done
    [ $found = 1 ] || fail "no installed package answers the dependency '$entry'"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/dockhaven usr/bin/dockhaven-shortcuts \
    usr/share/applications/com.qorvel72.dockhaven.desktop \
    usr/share/dbus-1/services/com.qorvel72.dockhaven.service \
    usr/share/icons/hicolor/scalable/apps/com.qorvel72.dockhaven.svg \
    usr/share/icons/hicolor/symbolic/apps/com.qorvel72.dockhaven-symbolic.svg \
    usr/share/nemo/actions/dockhaven-whats-using.nemo_action \
    usr/share/kio/servicemenus/dockhaven-whats-using.desktop; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
# Nothing outside /usr, nothing of the build or the tests.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev '^\./(usr(/.*)?)?$' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! dpkg-deb -c "$deb" | grep -Eq 'dockhaven-(probe|install-files)|Test' || fail "the package holds build or test programs"

# The entries start the installed program, not the folder the package was built in.
grep -qx 'Exec="/usr/bin/dockhaven" %u' "$root/usr/share/applications/com.qorvel72.dockhaven.desktop" ||
    fail "desktop entry: $(grep Exec "$root/usr/share/applications/com.qorvel72.dockhaven.desktop")"
grep -qx 'Exec="/usr/bin/dockhaven"' "$root/usr/share/dbus-1/services/com.qorvel72.dockhaven.service" ||
    fail "bus service: $(cat "$root/usr/share/dbus-1/services/com.qorvel72.dockhaven.service")"

# The unpacked program runs: --help and --version need no desktop.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/dockhaven" --help) || fail "--help exited $?"
grep -q '^Usage:' <<<"$help" || fail "--help printed: $help"
grep -q 'dockhaven --version' <<<"$help" || fail "--help does not name --version: $help"
answer=$("$root/usr/bin/dockhaven" --version) || fail "--version exited $?"
[ "$answer" = "dockhaven $version" ] || fail "--version printed: $answer"
# It answers a call without its arguments with its usage status.
status=0
"$root/usr/bin/dockhaven-shortcuts" >/dev/null 2>&1 || status=$?
[ $status = 64 ] || fail "dockhaven-shortcuts without arguments exited $status"
echo "PASS: $(basename "$deb")"
