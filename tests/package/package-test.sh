#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package from this build, unpacked
# into an empty root, its files validated, its programs run from there.
#   package-test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build_dir=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$source_dir/scripts/package" --from "$build_dir" --out "$work/out")
[ -f "$deb" ] || fail "scripts/package printed no package"

root=$work/root
dpkg -x "$deb" "$root"
id=org.pneumalink.Pneumalink
for f in usr/bin/pneumalink usr/bin/pneumalink-cli \
         usr/share/pneumalink/Lang_dll.DLL \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/man/man1/pneumalink.1.gz usr/share/man/man1/pneumalink-cli.1.gz \
         usr/share/doc/pneumalink/copyright usr/share/doc/pneumalink/manual/index.html \
         usr/share/doc/pneumalink/manual/parameters.html; do
  [ -s "$root/$f" ] || fail "$f is not in the package"
done

# The libraries the programs load and the platform plugins the desktop needs are declared.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libserialport0 libqt6widgets6 qt6-qpa-plugins; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >/dev/null
grep -q "^Exec=pneumalink --user-folder$" "$root/usr/share/applications/$id.desktop" \
  || fail "the menu entry does not start in the user's folder"
grep -q "^Icon=$id$" "$root/usr/share/applications/$id.desktop" || fail "the menu entry names another icon"

# Manual pages: no complaints from man, and every command of the tool is described.
for page in pneumalink pneumalink-cli; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man complains about $page(1): $warnings"
done
cli_page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/pneumalink-cli.1.gz" 2>/dev/null)
for command in ports read-parameters write-parameters select-set device-info status setpoint \
               "test-function read" "test-function write" record "calibration read" "calibration write" \
               "project new" "project show" "project set" analyze compare; do
  grep -q -- "^ *$command" <<<"$cli_page" || fail "pneumalink-cli(1) does not describe $command"
done

# The programs run from the unpacked root, wherever it is.
got=$("$root/usr/bin/pneumalink-cli" --version)
[ "$got" = "pneumalink-cli $version" ] || fail "pneumalink-cli --version says '$got'"
got=$("$root/usr/bin/pneumalink" --version)
[ "$got" = "pneumalink $version" ] || fail "pneumalink --version says '$got'"
help=$("$root/usr/bin/pneumalink" --help)
for option in -TESTSIO -LOG -CAL --user-folder; do
  grep -q -- "^  $option " <<<"$help" || fail "pneumalink --help does not list $option"
done
mkdir "$work/job"
(cd "$work/job" && "$root/usr/bin/pneumalink-cli" --testsio device-info >/dev/null) \
  || fail "pneumalink-cli --testsio device-info failed"
echo "package ok: $(basename "$deb")"
