#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` puts the programs, the desktop files, the manual pages and the licence in
# place under one name, the files agree with one another and pass the desktop's own checks,
# and an install into its place leaves the MIME, launcher and icon caches up to date (a
# staged one, into DESTDIR, leaves them alone). A checking tool that is not installed is
# skipped with a note; scripts/test installs them all.
# Usage: install_check.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
stage=$(mktemp -d)
trap 'rm -rf "$prefix" "$stage"' EXIT
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.zelk.ZELK
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "note: $1 is not installed; $2 is not checked" >&2; }
has() { command -v "$1" >/dev/null; }
for f in bin/zelk bin/zelk-setup share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/mime/packages/$id.xml \
         share/man/man1/zelk.1 share/man/man1/zelk-setup.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
ls "$prefix"/share/doc/*/LICENSE >/dev/null 2>&1 || fail "the licence is not installed"
grep -q "GNU GENERAL PUBLIC LICENSE" "$prefix"/share/doc/*/LICENSE || fail "the installed licence is not the GPL"
desktop=$prefix/share/applications/$id.desktop
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=zelk %f" "$desktop" || fail "the desktop entry does not pass the file"
mime=$(sed -n 's/.*mime-type type="\([^"]*\)".*/\1/p' "$prefix/share/mime/packages/$id.xml")
grep -qx "MimeType=$mime;" "$desktop" || fail "the desktop entry does not open $mime"
grep -q 'glob pattern="\*.stp"' "$prefix/share/mime/packages/$id.xml" || fail "the MIME type does not match .stp"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo names another desktop entry"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo names another licence"
if has appstreamcli; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo does not validate"
else
  skip appstreamcli "the metainfo"
fi
if has desktop-file-validate; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "the desktop entry does not validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"
else
  skip desktop-file-validate "the desktop entry"
fi

# The manual pages render, without a warning from groff's strictest checks, and name their
# program.
for page in zelk zelk-setup; do
  file=$prefix/share/man/man1/$page.1
  if has groff; then
    errs=$(groff -man -ww -Tutf8 -z "$file" 2>&1) || fail "groff cannot render $page.1: $errs"
    [ -z "$errs" ] || fail "$page.1 renders with warnings: $errs"
  else
    skip groff "$page.1 for warnings"
  fi
  if has man; then
    MANWIDTH=80 man -l "$file" >"$prefix/page.txt" 2>"$prefix/page.err" ||
      fail "man cannot render $page.1: $(cat "$prefix/page.err")"
    [ ! -s "$prefix/page.err" ] || fail "man warns on $page.1: $(cat "$prefix/page.err")"
    grep -Eq "^ *$page +- " "$prefix/page.txt" || fail "$page.1 does not name $page"
    rm -f "$prefix/page.txt" "$prefix/page.err"
  else
    skip man "$page.1"
  fi
done

# The install brought the desktop's caches up to date.
if has update-mime-database; then
  [ -e "$prefix/share/mime/mime.cache" ] || fail "the install did not make the MIME cache"
  [ -e "$prefix/share/mime/application/x-zelk-setup.xml" ] || fail "the MIME database does not know the setup type"
else
  skip update-mime-database "the MIME cache"
fi
if has update-desktop-database; then
  grep -qx "$mime=$id.desktop;" "$prefix/share/applications/mimeinfo.cache" 2>/dev/null ||
    fail "the install did not make share/applications/mimeinfo.cache open $mime with ZELK"
else
  skip update-desktop-database "the launcher cache"
fi
if has gtk-update-icon-cache; then
  [ -e "$prefix/share/icons/hicolor/icon-theme.cache" ] || fail "the install did not make the icon cache"
else
  skip gtk-update-icon-cache "the icon cache"
fi

# A staged install (a package build) puts the files in place and makes no cache.
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
[ -e "$stage/usr/share/applications/$id.desktop" ] || fail "a DESTDIR install does not stage the desktop entry"
for f in share/mime/mime.cache share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache; do
  [ ! -e "$stage/usr/$f" ] || fail "a DESTDIR install made $f"
done
"$prefix/bin/zelk" --version | grep -q "^zelk " || fail "zelk --version"
echo PASS
