#!/usr/bin/env bash
# The install as a user meets it: `cmake --install` into a temporary prefix, where sdfpack
# finds its decryptor without --decryptor and sdfx extracts what it made; then the .deb and
# the .zip of scripts/package.sh, the .deb installed with dpkg -i into a private root.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$here" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED  $*"; failures=$((failures + 1)); }
pass() { echo "passed  $*"; }

bash scripts/package.sh >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }

mkdir -p "$work/in/Ordner/tief" "$work/in/leer"
echo "eins" >"$work/in/Ordner/a.txt"
seq 1 5000 >"$work/in/Ordner/tief/$(printf 'Gr\xc3\xbc\xc3\x9fe').txt"
echo "pkg-Harbor-Quill-62-Fern" >"$work/pw"

# pack_and_read PREFIX_BIN WHAT: packs with the installed sdfpack, extracts with the installed sdfx.
pack_and_read() {
  local bin=$1 what=$2 out=$work/out-$2
  if ! "$bin/sdfpack" -o "$work/$what.exe" --password-file "$work/pw" -C "$work/in" Ordner \
      >"$work/$what.log" 2>&1; then
    fail "$what: sdfpack without --decryptor: $(tail -1 "$work/$what.log")"; return
  fi
  local sdfx=$bin/sdfx
  [ -x "$sdfx" ] || sdfx=$bin/../sdfx/sdfx
  "$sdfx" extract --password-file "$work/pw" "$work/$what.exe" -o "$out" >/dev/null 2>&1 &&
    diff -r "$work/in/Ordner" "$out/Ordner" >/dev/null ||
    { fail "$what: the installed sdfx did not give back the files"; return; }
  pass "$what: sdfpack found its decryptor without --decryptor, sdfx extracted the files"
}

pack_and_read build/native/tools/sdfpack build-tree  # sdfx beside it is in ../sdfx
prefix=$work/prefix
cmake --install build/native --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { fail "cmake --install: $(tail -1 "$work/install.log")"; }
for file in bin/sdfpack bin/sdfx share/sdf/sdfdecrypt.exe share/man/man1/sdfpack.1 \
  share/man/man1/sdfx.1 share/bash-completion/completions/sdfpack \
  share/bash-completion/completions/sdfx; do
  [ -f "$prefix/$file" ] || fail "cmake --install put no $file"
done
pack_and_read "$prefix/bin" install
cmp -s "$prefix/share/sdf/sdfdecrypt.exe" build/windows/app/sdfdecrypt.exe ||
  fail "the installed decryptor is not the Windows build's"
bash -n "$prefix/share/bash-completion/completions/sdfpack" || fail "the sdfpack completion does not parse"
man -l "$prefix/share/man/man1/sdfpack.1" >/dev/null 2>&1 || fail "man cannot show sdfpack.1"

deb=$(ls build/packages/sdf-tools_*_amd64.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  fail "no .deb made"
else
  contents=$(dpkg-deb -c "$deb")
  for file in bin/sdfpack bin/sdfx share/sdf/sdfdecrypt.exe share/man/man1/sdfpack.1 \
    share/man/man1/sdfx.1; do
    grep -q "\./usr/$file\$" <<<"$contents" || fail "the .deb holds no /usr/$file"
  done
  # dpkg -i into a root of our own: the machine's own packages stay untouched.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  if dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
      --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1; then
    pack_and_read "$root/usr/bin" deb
  else
    fail "dpkg -i: $(tail -1 "$work/dpkg.log")"
  fi
fi

zip=$(ls build/packages/sdf-tools-*-windows-x86_64.zip 2>/dev/null | head -1)
if [ -z "$zip" ]; then
  fail "no .zip made"
else
  listing=$(unzip -Z1 "$zip")
  missing=0
  for file in sdfpack.exe sdfx.exe README.md; do
    grep -q "/$file\$" <<<"$listing" || { fail "the .zip holds no $file"; missing=1; }
  done
  [ "$missing" = 0 ] && pass "the .zip holds sdfpack.exe, sdfx.exe and README.md"
fi

[ "$failures" -eq 0 ]
