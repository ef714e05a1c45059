#!/usr/bin/env bash
# The README's recipes for reading reports and for scripts, run as the
# README prints them: every sh block of its "Reading a long report" and
# "Scripting" sections, in order, with /srv/ moved into a scratch folder,
# the built trellox first on the PATH and a mail command that keeps what
# it is given. The manual page must print the same recipes.
#
#   recipes.sh TRELLOX README MANPAGE EXAMPLES
set -u
trellox=$1
readme=$2
manpage=$3
examples=$4

for tool in iconv less script setsid find groff; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The blocks, one file each: 1, 2, ...
mkdir "$work/blocks"
awk -v dir="$work/blocks" '
  /^## / { inside = ($0 == "## Reading a long report" || $0 == "## Scripting") }
  inside && /^```sh$/ { n++; file = sprintf("%s/%d", dir, n); next }
  inside && /^```$/ { file = ""; next }
  file != "" { print > file }
' "$readme"
srv=$work/srv
for n in 1 2 3 4 5 6; do
  [ -f "$work/blocks/$n" ] || fail "the README has no recipe $n"
  sed -i "s|/srv/|$srv/|g" "$work/blocks/$n"
done
# The manual page as it reads, without its indents: every line of every
# recipe is in it.
groff -man -Tascii -P-cbou "$manpage" 2>/dev/null | sed 's/^ *//' >"$work/manpage.txt"
for n in "$work"/blocks/*; do
  sed "s|$srv/|/srv/|g; s/^ *//" "$n" | while IFS= read -r line; do
    grep -qxF -- "$line" "$work/manpage.txt" || { echo "FAILED: the manual page lacks: $line"; exit 1; }
  done || exit 1
done

recipe() {  # number, a text the recipe must hold
  grep -qF -- "$2" "$work/blocks/$1" || fail "recipe $1 is not the one for '$2': $(head -n 1 "$work/blocks/$1")"
  echo "$work/blocks/$1"
}
count=$(recipe 1 "sort -rn")
cron=$(recipe 2 "30 3 * * *")
nightly=$(recipe 3 "trellox-nightly")
journal=$(recipe 4 "pipefail")
pager=$(recipe 5 "less")
tree=$(recipe 6 "find ")

mkdir -p "$work/bin" "$work/mail"
ln -s "$trellox" "$work/bin/trellox"
cat >"$work/bin/mail" <<'EOF'
#!/bin/sh
# Keeps each mail: its arguments and its text.
n=$(ls "$MAILDIR" | grep -c args)
printf '%s\n' "$@" >"$MAILDIR/$n.args"
cat >"$MAILDIR/$n.text"
EOF
chmod +x "$work/bin/mail"
export PATH="$work/bin:$PATH" MAILDIR=$work/mail

# A board: the example data and, first in the walk, a filelist with escape
# sequences and CP437.
board() {
  rm -rf "$srv"
  mkdir -p "$srv/bbs/reports" "$srv/files"
  cp -r "$examples/lists" "$examples/TRELX.DAT" "$examples/TRELXEXT.DAT" "$srv/bbs/"
  printf 'EGABTR.ARJ \xc9\xcd\xbb Caf\x82 \x1b]52;c;aGVsbG8=\x07 \x1b[2J\r\n' >"$srv/bbs/lists/A.TXT"
}
lines() { tr -d '\r' <"$1" | grep -c "$2"; }

# Counting the warnings of each pattern: the counts add up to the report's
# total, one line per test and pattern.
board
(cd "$srv/bbs" && trellox -Dlists -L3 </dev/null >report.txt)
total=$(tr -d '\r' <"$srv/bbs/report.txt" | sed -n 's/ warnings sent$//p')
out=$(cd "$srv/bbs" && sh "$count") || fail "the count recipe failed"
[ "$(awk '{ s += $1 } END { print s }' <<<"$out")" = "$total" ] ||
  fail "the counts add up to $(awk '{ s += $1 } END { print s }' <<<"$out"), not $total: $out"
grep -qx '1 2 PKZ204I' <<<"$out" || fail "no count for test 2 of PKZ204I: $out"
grep -qx '2 1 EGABTR' <<<"$out" || fail "no count for test 1 of EGABTR: $out"

# The crontab line's command: as cron runs it, without a terminal, with an
# input that would break the run if it were read.
board
command=$(sed -E 's/^([^ ]+ +){5}//' "$cron")
printf 'keys waiting\n' >"$work/keys"
setsid -w env -i PATH="$PATH" HOME="$work" sh -c "$command" <"$work/keys"
status=$?
[ $status = 0 ] || fail "the cron command ends with $status"
[ ! -s "$srv/bbs/reports/errors.txt" ] || fail "the cron run wrote errors: $(cat -A "$srv/bbs/reports/errors.txt")"
[ "$(lines "$srv/bbs/reports/nightly.txt" '^[0-9]* warnings sent$')" = 1 ] || fail "the cron report has no count"
lines "$srv/bbs/reports/nightly.txt" '^END$' >/dev/null || fail "the cron report has no END"

# The nightly script: one mail with the count when there are warnings, none
# for a clean board, one with the error when the scan fails.
board
sh "$nightly" || fail "the nightly script failed"
mails() { ls "$MAILDIR" | grep -c args; }
[ "$(mails)" = 1 ] || fail "the nightly script sent $(mails) mails, not 1"
total=$(tr -d '\r' <"$srv/bbs/reports/nightly.txt" | sed -n 's/ warnings sent$//p')
[ "$(sed -n 2p "$MAILDIR/0.args")" = "trellox: $total warnings" ] || fail "subject: $(cat "$MAILDIR/0.args")"
[ "$(sed -n 3p "$MAILDIR/0.args")" = sysop ] || fail "recipient: $(cat "$MAILDIR/0.args")"
grep -q $'\r' "$MAILDIR/0.text" && fail "the mail keeps the CRs"
grep -q '╔═╗ Café' "$MAILDIR/0.text" || fail "the mail does not show the CP437 characters"
rm -f "$MAILDIR"/*
rm "$srv"/bbs/lists/*
printf 'GOODFILE.ZIP 1 x\r\n' >"$srv/bbs/lists/CLEAN.TXT"
sh "$nightly" || fail "the nightly script failed on a clean board"
[ "$(mails)" = 0 ] || fail "a clean board gave a mail"
printf 'BAD+NAME,x\r\n' >"$srv/bbs/TRELX.DAT"
sh "$nightly" || fail "the nightly script failed on a bad patterns file"
[ "$(sed -n 2p "$MAILDIR/0.args")" = "trellox failed with exit code 7" ] || fail "subject: $(cat "$MAILDIR/0.args")"
grep -q '^Illegal filename BAD+NAME (line 1)$' "$MAILDIR/0.text" || fail "the mail: $(cat -A "$MAILDIR/0.text")"
rm -f "$MAILDIR"/*

# The report for a log: no CR, and Trellox's exit code through the pipe.
board
out=$(sh "$journal") || fail "the log recipe ends with $?"
grep -q $'\r' <<<"$out" && fail "the log lines keep CRs"
grep -q '^[0-9]* warnings sent$' <<<"$out" || fail "the log has no count"
rm -r "$srv/bbs/lists"
sh "$journal" >/dev/null 2>"$work/errors"
status=$?
[ $status = 6 ] || fail "without lists the log recipe ends with $status, not 6"

# The pager, on a terminal that shows colours and clipboard sequences, with
# a LESS that would pass them on: none reaches the terminal, the CP437
# characters do.
board
(cd "$srv/bbs" && trellox -Dlists </dev/null >reports/nightly.txt)
# The pager waits for a key on its terminal: q once the first screen is up.
mkfifo "$work/keys.fifo"
TERM=xterm LANG=C.UTF-8 LESS=-R script -qec "cd '$srv/bbs' && sh '$pager'" /dev/null \
  <"$work/keys.fifo" >"$work/screen" &
exec 3>"$work/keys.fifo"
for _ in $(seq 600); do
  grep -q 'EGABTR.ARJ' "$work/screen" && break
  sleep 0.1
done
printf q >&3
exec 3>&-
wait $! || fail "the pager recipe failed"
screen=$(cat "$work/screen")
grep -qF '╔═╗ Café' <<<"$screen" || fail "the pager shows no CP437 characters: $(cat -v <<<"$screen")"
grep -qF $'\x1b]52' <<<"$screen" && fail "a clipboard sequence reached the terminal"
grep -qF $'\x1b[2J' <<<"$screen" && fail "a clear-screen sequence reached the terminal"
grep -qF 'ESC' <<<"$screen" || fail "the pager does not show the escapes"

# Filelists made by find: the bad file in a subfolder gives its warning,
# with its path on the second line; the plain list of paths gives none.
board
rm "$srv"/bbs/lists/*
mkdir -p "$srv/files/utils/new"
printf x >"$srv/files/utils/new/pkz300b.exe"
printf x >"$srv/files/utils/readme.txt"
sh "$tree" || fail "the find recipe failed"
report=$(cd "$srv/bbs" && trellox -Dlists -L1 </dev/null | tr -d '\r')
grep -qF '   1 PKZ300B.EXE  - PKZ300B' <<<"$report" || fail "no warning for the file found: $report"
grep -qxF "1 $srv/files/utils/new/pkz300b.exe" <<<"$report" || fail "the warning does not show the path: $report"
(cd "$srv/files" && find . -type f) >"$srv/bbs/lists/DISK.TXT"
report=$(cd "$srv/bbs" && trellox -Dlists -L1 </dev/null | tr -d '\r')
grep -q '(line' <<<"$report" && fail "a list of paths gave a warning: $report"

echo "every recipe works"
