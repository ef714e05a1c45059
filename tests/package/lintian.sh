#!/usr/bin/env bash
# Debian's package checker on a built .deb: no error and no warning. The
# informational and pedantic tags are shown and allowed. Run as root, the
# checker runs as nobody, on a copy of the package it can read.
set -euo pipefail
deb=$1
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$deb" "$work/"
chmod 644 "$work/${deb##*/}"
as=()
[ "$(id -u)" != 0 ] || as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
cd "$work"
HOME=$work "${as[@]}" lintian --fail-on error,warning --display-info --pedantic "${deb##*/}"
echo "lintian: no error and no warning in ${deb##*/}"
