#!/usr/bin/env bash
# install_test.sh BUILD SOURCE VERSION ID ICON-SIZE...: installs BUILD stripped, as the package
# is, under a temporary DESTDIR, runs the installed tools from elsewhere, checks the data files
# and that uninstalling with the same DESTDIR leaves the prefix as it was.
set -euo pipefail
build=$1 source=$2 version=$3 id=$4
shift 4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export DESTDIR=$scratch/stage
prefix=$DESTDIR/opt/vendrix-install-test
fail() { echo "install test: $*" >&2; exit 1; }

# Something of another program's in the prefix, which uninstalling must leave alone.
mkdir -p "$prefix/share/other"
touch "$prefix/share/other/keep"

cmake --install "$build" --prefix /opt/vendrix-install-test --strip >/dev/null
cp "$build/install_manifest.txt" "$scratch/manifest"

for program in vendrix vendrix-calc vendrix-render; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed"
  for folder in "$build" "$source"; do
    if grep -aqF "$folder/" "$prefix/bin/$program"; then fail "$program names $folder"; fi
  done
done

cd "$scratch"
[ "$("$prefix/bin/vendrix-calc" -- -1+2)" = "$(printf -- '-1+2\t=\t1')" ] || fail "vendrix-calc -- -1+2"
[ "$("$prefix/bin/vendrix-calc" --version)" = "vendrix-calc $version" ] || fail "vendrix-calc --version"
[ "$("$prefix/bin/vendrix-render" --version)" = "vendrix-render $version" ] || fail "vendrix-render --version"
table=$("$prefix/bin/vendrix-render" -o "$scratch/x.png" x) || fail "vendrix-render exited with $?"
[ "$table" = "$(printf 'x\n  -1\t-1\n  0\t0\n  1\t1')" ] || fail "vendrix-render's table: $table"
[ "$(head -c 8 "$scratch/x.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "vendrix-render wrote no PNG picture"

report=$(desktop-file-validate "$prefix/share/applications/$id.desktop") ||
  fail "desktop entry: $report"
report=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml") ||
  fail "AppStream metadata: $report"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata lacks version $version"
for page in vendrix vendrix-calc vendrix-render; do
  gzip -cd "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.SH EXIT STATUS" || fail "man page $page"
done
# Each icon is a PNG picture of its size: the width and height of its header.
for size in "$@"; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/vendrix.png
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
    fail "icon $icon"
done

cmake -DMANIFEST="$scratch/manifest" -P "$source/cmake/uninstall.cmake" >/dev/null
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./share ./share/other ./share/other/keep " ] || fail "left after uninstalling: $left"
echo "install test: passed"
