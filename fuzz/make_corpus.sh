#!/usr/bin/env bash
# Writes the seed packages of both fuzz targets with sdfpack (password "fuzz"). Run from a
# native build: fuzz/make_corpus.sh build/native/tools/sdfpack/sdfpack
set -euo pipefail
sdfpack="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'MZ' > stub.exe
printf 'fuzz\n' > pw
mkdir -p d/sub
head -c 40 /dev/urandom > d/noise.bin
printf 'compressible line %s\n' {1..110} > d/sub/text.txt
: > d/empty.txt
printf 'setup' > d/setup.exe
printf 'BM' > pic.bmp && head -c 200 /dev/zero >> pic.bmp
printf 'About {this} package\nline two \xc3\xa4\n' > about.txt
printf 'LinkColor = 0x123456\nOkButtonColor = 255\n' > colors.ini

# The fuzz targets know the password, so a weak one is the point.
pack() { "$sdfpack" --decryptor stub.exe --password-file pw --weak-password "$@" 2>/dev/null; }
pack -o empty.sdf
pack -o stored.sdf --link-url https://example.org/ --link-caption Example --notice 'Go on?' d/noise.bin
pack -o packed.sdf --picture pic.bmp --description about.txt d/sub/text.txt
pack -o several.sdf --setup --language en --colors colors.ini --run d/setup.exe --run d/empty.txt d

for target in trailer entries; do
  mkdir -p "$here/corpus/$target"
  cp empty.sdf stored.sdf packed.sdf several.sdf "$here/corpus/$target/"
done
