#!/usr/bin/env bash
# Builds the Debian package from the build tree into a fresh folder, checks
# its control fields and contents, unpacks it, and runs the unpacked program
# on the unpacked examples at every level. Its report must equal the one the
# built program gives on the repository's examples, and standard error must
# stay empty: the integrity check finds the packed program, stripped and
# stamped again, unaltered. The packed program is the built one stripped
# and stamped, and hardened as Debian's programs are. The packed checker
# of patterns files is the built one stripped, and gives the same messages
# on the packed examples.
set -u
cpack=$1
build=$2
bin=$3
examples=$4
version=$5
strip=$6
stamp=$7
hardened=$8   # 1 when built with the hardening flags
fortified=$9  # 1 when the checked string functions are in too (not in a debug build)
checker=${10}

for tool in dpkg-deb dpkg-shlibdeps setsid readelf; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack could not build the package"
fi
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = trellox ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer field"
[ -n "$(field Description)" ] || fail "no Description field"
field Depends | grep -q 'libc6' || fail "Depends '$(field Depends)' names no libc6: were the dependencies computed?"

# Contents.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
root=$work/root/usr
for f in bin/trellox bin/trellox-check share/man/man1/trellox.1.gz \
         share/man/man1/trellox-check.1.gz share/trellox/examples/TRELX.DAT \
         share/trellox/examples/TRELXEXT.DAT share/doc/trellox/copyright \
         share/doc/trellox/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package holds no /usr/$f"
done
for p in trellox trellox-check; do
  [ -x "$root/bin/$p" ] || fail "/usr/bin/$p is not executable"
done
for f in "$examples"/lists/*; do
  cmp -s "$f" "$root/share/trellox/examples/lists/${f##*/}" || fail "example ${f##*/} differs or is missing"
done
for f in share/man/man1/trellox.1.gz share/man/man1/trellox-check.1.gz \
         share/doc/trellox/changelog.gz; do
  gzip -t "$root/$f" || fail "/usr/$f is not gzip data"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/share/doc/trellox/copyright" || fail "the copyright file is not in the machine-readable format"

# The packed program: the built one stripped and stamped, nothing else.
cp "$bin" "$work/again"
"$strip" --remove-section=.comment --remove-section=.note "$work/again" && "$stamp" "$work/again" ||
  fail "could not strip and stamp a copy of the built program"
cmp -s "$work/again" "$root/bin/trellox" || fail "the packed program is not the built one stripped and stamped"
cmp -s "$bin" "$root/bin/trellox" && fail "the packed program is not stripped"
cp "$checker" "$work/checker"
"$strip" --remove-section=.comment --remove-section=.note "$work/checker" ||
  fail "could not strip a copy of the built checker"
cmp -s "$work/checker" "$root/bin/trellox-check" || fail "the packed checker is not the built one stripped"
for p in trellox trellox-check; do
  sections=$(readelf -SW "$root/bin/$p")
  for s in .symtab .debug_info .comment; do
    grep -qF " $s " <<<"$sections" && fail "the packed $p still has $s"
  done
  # Hardened: position-independent, relocations read-only and bound at
  # start, stack protector, checked string functions.
  if [ "$hardened" = 1 ]; then
    dynamic=$(readelf -dW "$root/bin/$p")
    grep -q 'Flags:.*PIE' <<<"$dynamic" || fail "the packed $p is not position-independent"
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "the packed $p is not linked with -z now"
    readelf -lW "$root/bin/$p" | grep -q GNU_RELRO || fail "the packed $p has no RELRO segment"
    symbols=$(readelf --dyn-syms -W "$root/bin/$p")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "the packed $p has no stack protector"
    if [ "$fortified" = 1 ]; then
      grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "the packed $p calls no checked string function"
    fi
  fi
done

# The same report from both programs, with nothing on standard error.
run() {  # program, folder, output name, arguments...
  local prog=$1 dir=$2 name=$3
  shift 3
  (cd "$dir" && exec setsid -w "$prog" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err")
  echo $? >"$work/$name.status"
}
for level in 1 2 3; do
  args=(-DLISTS -ETRELXEXT.DAT "-L$level")
  run "$bin" "$examples" built$level "${args[@]}"
  run "$root/bin/trellox" "$root/share/trellox/examples" packed$level "${args[@]}"
  for side in built packed; do
    [ "$(cat "$work/$side$level.status")" = 0 ] || fail "$side program at level $level: exit status $(cat "$work/$side$level.status")"
    if [ -s "$work/$side$level.err" ]; then
      cat -A "$work/$side$level.err"
      fail "$side program at level $level wrote to standard error"
    fi
  done
  grep -q '(line ' "$work/built$level.out" || fail "the examples give no warning at level $level"
  if ! cmp -s "$work/built$level.out" "$work/packed$level.out"; then
    diff <(cat -A "$work/built$level.out") <(cat -A "$work/packed$level.out") | head -n 40
    fail "the reports differ at level $level"
  fi
done
# The checker gives the same messages on both sets of examples.
for side in built packed; do
  prog=$checker dir=$examples
  [ $side = packed ] && prog=$root/bin/trellox-check dir=$root/share/trellox/examples
  run "$prog" "$dir" check-$side -L3 TRELX.DAT
  [ "$(cat "$work/check-$side.status")" = 1 ] ||
    fail "the $side checker ends with $(cat "$work/check-$side.status") on the examples, not 1"
done
grep -q '^TRELX.DAT:[0-9]*: warning: ' "$work/check-built.err" || fail "the checker gives no warning"
cmp -s "$work/check-built.err" "$work/check-packed.err" || fail "the checkers' messages differ"

# The check still works in the stripped file: one byte more and it warns.
cp "$root/bin/trellox" "$work/altered"
printf x >>"$work/altered"
run "$work/altered" "$root/share/trellox/examples" altered -DLISTS -ETRELXEXT.DAT
[ "$(cat "$work/altered.err")" = "WARNING : the program file $work/altered has been altered"$'\r' ] ||
  fail "an altered packed program gives '$(cat -A "$work/altered.err")' on standard error"
echo "package $(basename "$deb") checked"
