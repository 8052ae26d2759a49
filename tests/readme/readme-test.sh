#!/usr/bin/env bash
# Runs every command of the README's ```sh blocks, in order and in one shell, as a newcomer
# would in the checkout, so the README cannot drift from the programs.
#   readme-test.sh SOURCE_DIR BUILD_DIR
# A few commands cannot run here as they stand, and are run in their nearest honest form:
#   scripts/test          is what CI itself runs (it would recurse here): not run again
#   scripts/run ARGS      the desktop program this build made, offscreen: it must still be
#                         running after a few seconds (it shows a window and waits)
#   pneumalink ARGS       the same
#   scripts/package       packages this build (no second build) into build/package
#   sudo apt install ...  apt-get install --simulate: resolves the package's dependencies on
#                         this machine without installing it
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A view of the checkout whose build/ is this build, and a home of its own.
checkout=$work/checkout
mkdir -p "$checkout" "$work/home"
ln -s "$source_dir/scripts" "$checkout/scripts"
ln -s "$build_dir" "$checkout/build"

commands=$work/commands.sh
awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0; next } inside { print }' \
  "$source_dir/README.md" > "$commands"
[ -s "$commands" ] || { echo "FAIL: no commands found in README.md" >&2; exit 1; }

cat > "$work/run.sh" <<PRELUDE
set -euo pipefail
export HOME=$work/home
export QT_QPA_PLATFORM=offscreen
trap 'kill \$(jobs -p) 2>/dev/null || true' EXIT
desktop() {
  local rc=0
  timeout 2 "$build_dir/src/app/pneumalink" "\$@" >/dev/null 2>&1 || rc=\$?
  [ \$rc -eq 124 ] || { echo "FAIL: pneumalink \$* ended early (\$rc)" >&2; return 1; }
}
# The scripts are taken from where the README runs them, so a wrong folder fails here too.
checked() { [ -x "\$1" ] || { echo "FAIL: no \$1 in \$PWD" >&2; return 1; }; }
scripts/test() { checked scripts/test; }
scripts/run() { checked scripts/run && desktop "\$@"; }
pneumalink() { desktop "\$@"; }
scripts/package() { checked scripts/package && command scripts/package --from build >/dev/null; }
sudo() {
  [ "\$1 \$2" = "apt install" ] || { echo "FAIL: the README asks for sudo \$*" >&2; return 1; }
  shift 2
  apt-get install --simulate "\$@" >/dev/null
}
set -x
PRELUDE
cat "$commands" >> "$work/run.sh"
cd "$checkout"
bash "$work/run.sh"
echo "README commands ok: $(grep -cv '^ *\(#\|$\)' "$commands")"
