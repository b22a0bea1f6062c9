#!/usr/bin/env bash
# Installs the build into a scratch prefix as a package would (cmake --install) and
# checks the tree: exactly the files expected, runnable programs that know their version
# and keep an installed copy's settings in the user's config folder, a valid desktop entry
# and AppStream metainfo, compressed man pages and a udev rule that takes effect.
#   install_tree.sh BUILD_DIR VERSION
set -u
build=$1 version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/usr
if ! cmake --install "$build" --prefix "$root" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAIL: cmake --install (are velquor, velquor-cli, velquor-sim and the man pages built?)"
  exit 1
fi

sizes=(16 22 24 32 48 64 128 256 512)
expected=(bin/velquor bin/velquor-cli bin/velquor-sim
  lib/udev/rules.d/70-velquor-nanovna.rules
  share/applications/velquor.desktop
  share/icons/hicolor/scalable/apps/velquor.svg
  share/metainfo/invalid.velquor.velquor.metainfo.xml
  share/man/man1/velquor.1.gz share/man/man1/velquor-cli.1.gz share/man/man1/velquor-sim.1.gz
  share/doc/velquor/copyright share/doc/velquor/changelog.gz
  share/velquor/sample-sweep.csv)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/velquor.png"); done
got=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$got" = "$want" ] || fail "install tree differs:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"
[ -z "$(find "$scratch" -mindepth 1 -maxdepth 1 ! -name usr ! -name install.log)" ] || fail "files outside the prefix"

for p in velquor velquor-cli velquor-sim; do
  [ -x "$root/bin/$p" ] || fail "bin/$p is not executable"
done
for f in "${expected[@]}"; do
  case $f in bin/*) ;; *) [ -x "$root/$f" ] && fail "$f is executable" ;; esac
done

# each icon is the size its folder says (a PNG's width and height stand at bytes 16 to 23)
for s in "${sizes[@]}"; do
  dims=$(od -An -tu1 -j16 -N8 "$root/share/icons/hicolor/${s}x${s}/apps/velquor.png" | tr -s ' ' | sed 's/^ //')
  [ "$dims" = "$(printf '0 0 %d %d 0 0 %d %d' $((s / 256)) $((s % 256)) $((s / 256)) $((s % 256)))" ] \
    || fail "icon ${s}x${s} has another size ($dims)"
done

# the desktop entry and the metainfo as the desktop and the software centres read them
desktop-file-validate "$root/share/applications/velquor.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/invalid.velquor.velquor.metainfo.xml" >"$scratch/as.log" 2>&1 \
  || { cat "$scratch/as.log"; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$root/share/metainfo/invalid.velquor.velquor.metainfo.xml" \
  || fail "metainfo names another release than $version"
grep -qx 'Exec=velquor' "$root/share/applications/velquor.desktop" || fail "desktop entry runs another program"
grep -qx 'Icon=velquor' "$root/share/applications/velquor.desktop" || fail "desktop entry shows another icon"

for p in velquor velquor-cli velquor-sim; do
  gzip -t "$root/share/man/man1/$p.1.gz" && zcat "$root/share/man/man1/$p.1.gz" | head -1 | grep -q '^\.TH' \
    || fail "man page $p.1.gz"
done

# Debian's copyright file in its machine-readable form; the changelog of this version,
# compressed with gzip -9n (no name, no time stamp: flags and time are zero, XFL 2 is -9)
doc=$root/share/doc/velquor
head -1 "$doc/copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not machine-readable"
grep -q '^License: ' "$doc/copyright" && grep -q '^Copyright: ' "$doc/copyright" || fail "the copyright file names no licence"
header=$(od -An -tu1 -N10 "$doc/changelog.gz" | tr -s ' ' | sed 's/^ //')
[ "$header" = "31 139 8 0 0 0 0 0 2 3" ] || fail "changelog.gz is not gzip -9n ($header)"
zcat "$doc/changelog.gz" | head -1 | grep -qxF "velquor ($version) unstable; urgency=medium" \
  || fail "the changelog names another version than $version"
zcat "$doc/changelog.gz" | grep -Eq '^ -- .+ <.+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} \+0000$' \
  || fail "the changelog entry has no signature line"

# uaccess is applied by 73-seat-late.rules, so the rule must come before it
rule=$root/lib/udev/rules.d/70-velquor-nanovna.rules
[ "$(printf '%s\n' 70-velquor-nanovna.rules 73-seat-late.rules | LC_ALL=C sort | head -1)" = 70-velquor-nanovna.rules ] \
  || fail "the udev rule sorts after 73-seat-late.rules"
grep -E '^SUBSYSTEM=="tty",.*ATTRS\{idVendor\}=="0483", ATTRS\{idProduct\}=="5740",.*TAG\+="uaccess"' "$rule" >/dev/null \
  || fail "the udev rule gives no access"
grep -E 'ATTRS\{idVendor\}=="0483", ATTRS\{idProduct\}=="5740",.*ENV\{ID_MM_DEVICE_IGNORE\}="1"' "$rule" >/dev/null \
  || fail "the udev rule does not keep ModemManager away"

# the installed programs: their version without any display, and where their settings go
date=$(sed -n 's/^#define VELQUOR_BUILD_DATE "\(.*\)"$/\1/p' "$build/generated/velquor_build.h")
[[ $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "no build date in the build ($date)"
for p in velquor velquor-cli; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/$p" --version 2>&1)
  [ "$out" = "$p $version (built $date)" ] || fail "$p --version says: $out"
done
# the window's help names the display choices of the view menu, also without a display
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/velquor" --help 2>&1)
grep -q "S11 pane shows .*VSWR" <<<"$out" && grep -q "electrical delay" <<<"$out" \
  || fail "velquor --help says:"$'\n'"$out"
home=$scratch/home
out=$(cd / && env -u XDG_CONFIG_HOME HOME="$home" "$root/bin/velquor-cli" --help)
grep -qxF "Settings file (shared with the window): $home/.config/velquor/velquor.ini" <<<"$out" \
  || fail "the installed velquor-cli names another settings file:"$'\n'"$out"
"$root/bin/velquor-cli" render "$root/share/velquor/sample-sweep.csv" "$scratch/smith.png" >/dev/null 2>&1 \
  || fail "the installed velquor-cli cannot draw the sample sweep"
# the window itself is drawn by the installed velquor beside it
"$root/bin/velquor-cli" render "$root/share/velquor/sample-sweep.csv" "$scratch/window.png" --view window >/dev/null 2>&1 \
  || fail "the installed velquor-cli cannot draw the window through the installed velquor"
[ -d "$home" ] && fail "asking for help made a folder in the home"

echo "install tree: $failures failed"
[ "$failures" -eq 0 ]
