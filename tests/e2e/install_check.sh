#!/usr/bin/env bash
# `cmake --install` puts the programs and the desktop files in place under one name, and the
# files agree with one another.
# Usage: install_check.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.zelk.ZELK
fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/zelk bin/zelk-setup share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/mime/packages/$id.xml; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
desktop=$prefix/share/applications/$id.desktop
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=zelk %f" "$desktop" || fail "the desktop entry does not pass the file"
mime=$(sed -n 's/.*mime-type type="\([^"]*\)".*/\1/p' "$prefix/share/mime/packages/$id.xml")
grep -qx "MimeType=$mime;" "$desktop" || fail "the desktop entry does not open $mime"
grep -q 'glob pattern="\*.stp"' "$prefix/share/mime/packages/$id.xml" || fail "the MIME type does not match .stp"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo names another desktop entry"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo does not validate"
fi
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" 2>/dev/null
  [ -e "$prefix/share/mime/application/x-zelk-setup.xml" ] || fail "the MIME database does not know the setup type"
fi
"$prefix/bin/zelk" --version | grep -q "^zelk " || fail "zelk --version"
echo PASS
