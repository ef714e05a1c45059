#!/usr/bin/env bash
# The README's walk through the tuning of a patterns file, run as the README
# prints it: every sh block of its "Tuning a patterns file" section, in
# order, in one shell, with the built trellox-check first on the PATH and
# HOME a scratch folder. The block that follows each one shows what it
# prints (standard output and standard error): its lines must be what the
# commands print, a line "..." standing for any number of lines.
#
#   tuning.sh CHECKER README EXAMPLES
set -u
checker=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2
examples=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The blocks, one file each: 1.sh, 1.out, 2.sh, 2.out, ...
mkdir "$work/blocks"
awk -v dir="$work/blocks" '
  /^## / { inside = ($0 == "## Tuning a patterns file") }
  inside && /^```sh$/ { n++; file = sprintf("%s/%d.sh", dir, n); next }
  inside && /^```$/ && file == "" { file = sprintf("%s/%d.out", dir, n); next }
  inside && /^```$/ { file = ""; next }
  file != "" { print > file }
' "$readme"
[ -f "$work/blocks/1.sh" ] || fail "the README has no sh block in its tuning section"

mkdir -p "$work/bin" "$work/home" "$work/src"
ln -s "$checker" "$work/bin/trellox-check"
cp -r "$examples" "$work/src/examples"
script=$work/script.sh
for block in "$work"/blocks/*.sh; do
  n=${block##*/}
  n=${n%.sh}
  [ -f "$work/blocks/$n.out" ] || fail "sh block $n of the README shows nothing it prints"
  printf '{\n%s\n} >"%s" 2>&1\n' "$(cat "$block")" "$work/blocks/$n.got" >>"$script"
done
(cd "$work/src" && HOME=$work/home PATH="$work/bin:$PATH" bash "$script") ||
  fail "the README's commands end with $?"

# Whether the lines of got (a file) are those of shown, "..." matching any
# number of lines.
matches() {
  local -a want have
  mapfile -t want <"$1"
  mapfile -t have <"$2"
  local w=0 h=0 star=0 mark=-1 back=0
  while [ $h -lt ${#have[@]} ] || [ $w -lt ${#want[@]} ]; do
    if [ $w -lt ${#want[@]} ] && [ "${want[$w]}" = "..." ]; then
      star=1 mark=$w back=$h
      w=$((w + 1))
    elif [ $w -lt ${#want[@]} ] && [ $h -lt ${#have[@]} ] && [ "${want[$w]}" = "${have[$h]}" ]; then
      w=$((w + 1)) h=$((h + 1))
    elif [ $star = 1 ] && [ $back -lt ${#have[@]} ]; then
      back=$((back + 1)) h=$back w=$((mark + 1))
    else
      return 1
    fi
  done
  return 0
}

for shown in "$work"/blocks/*.out; do
  n=${shown##*/}
  n=${n%.out}
  if ! matches "$shown" "$work/blocks/$n.got"; then
    echo "--- block $n as the README shows it:"
    cat "$shown"
    echo "--- what it prints:"
    cat "$work/blocks/$n.got"
    fail "block $n of the README does not print what it shows"
  fi
done
echo "the tuning walk prints what the README shows"
