#!/usr/bin/env bash
# Builds sdfpack and the decryptor, packs a demo package (a picture, a short RTF description
# with a web address, two folders of files, German texts, a notice) into build/demo/ and starts
# it: under Wine on Linux, in a virtual desktop when there is a display; directly on Windows.
# The password is printed before the window opens.
#
#   scripts/demo.sh         the demo package, as a recipient sees it
#   scripts/demo.sh maker   the maker's window (sdfmake.exe) instead, with the demo's two
#                           folders listed as Explorer's Send To lists them: the sender's side
#   SDF_JOBS=N            parallel build jobs (default: the processor count, at most 16)
#   SDF_DEMO_NO_START=1   build and pack only
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
jobs=${SDF_JOBS:-$(nproc 2>/dev/null || echo 4)}
[ "$jobs" -gt 16 ] && jobs=16

demo=$here/build/demo
mode=${1:-package}
case "$mode" in
  package | maker) ;;
  *) echo "usage: scripts/demo.sh [maker]" >&2; exit 2 ;;
esac
password=Wald-Fenster-Kompass-42
case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*) on_windows=1 ;;
  *) on_windows=0 ;;
esac

# Linux: the native preset makes sdfpack, the Windows preset the decryptor. On Windows one
# build of its own makes both, without the test suite and its oracles.
build() {
  if [ "$on_windows" = 1 ]; then
    cmake -S . -B build/demo-build -DCMAKE_BUILD_TYPE=MinSizeRel -DSDF_BUILD_TESTS=OFF >/dev/null
    cmake --build build/demo-build -j"$jobs" --target sdfpack sdfdecrypt sdfmake
    sdfpack=build/demo-build/tools/sdfpack/sdfpack.exe
    decryptor=build/demo-build/app/sdfdecrypt.exe
    sdfmake=build/demo-build/maker/sdfmake.exe
  else
    bash scripts/deps.sh
    local preset
    for preset in native windows; do
      cmake --preset "$preset" >/dev/null
    done
    cmake --build build/native -j"$jobs" --target sdfpack
    cmake --build build/windows -j"$jobs" --target sdfdecrypt $([ "$mode" = maker ] && echo sdfmake)
    sdfpack=build/native/tools/sdfpack/sdfpack
    decryptor=build/windows/app/sdfdecrypt.exe
    sdfmake=build/windows/maker/sdfmake.exe
  fi
}

# ImageMagick is `magick` on Windows, where `convert` is a system tool of another kind.
imagemagick() {
  if command -v magick >/dev/null; then magick "$@"; else convert "$@"; fi
}

# The package's files: two folders, one of them nested, and the window's picture, colours and
# description.
make_inputs() {
  rm -rf "$demo"
  mkdir -p "$demo/files/Dokumente/Vertr$(printf '\xc3\xa4')ge" "$demo/files/Bilder"
  cd "$demo/files"
  printf 'Willkommen!\r\nDieses Paket wurde mit sdfpack erstellt.\r\n' >Dokumente/Liesmich.txt
  printf 'Vertrag Nr. 1\r\n' >"Dokumente/Vertr$(printf '\xc3\xa4')ge/Vertrag-1.txt"
  seq 1 5000 | sed 's/^/Zeile /' >Dokumente/Zahlen.txt
  imagemagick -size 320x200 gradient:'#2060C0-#A0D0FF' Bilder/Himmel.png
  imagemagick -size 320x200 plasma:fractal -seed 7 Bilder/Plasma.jpg 2>/dev/null ||
    imagemagick -size 320x200 xc:orange Bilder/Plasma.jpg
  cd "$demo"
  # The picture box is 385 by 185: a padlock on a blue gradient, drawn at that size.
  imagemagick -size 385x185 gradient:'#3070D0-#102050' +antialias \
    -fill '#FFD000' -draw 'roundrectangle 150,80 235,160 8,8' \
    -fill none -stroke '#FFD000' -strokewidth 12 -draw 'arc 160,25 225,110 180,360' \
    -draw 'line 160,67 160,84' -draw 'line 225,67 225,84' -stroke none \
    -fill '#102050' -draw 'rectangle 186,105 199,140' -type TrueColor BMP3:picture.bmp
  cat >description.rtf <<'EOF'
{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}
\f0\fs20{\b Demopaket}\par
Dieses Paket enth\'e4lt zwei Ordner: {\i Dokumente} (mit Unterordner) und {\i Bilder}.\par
Geben Sie das Passwort ein, w\'e4hlen Sie ein Zielverzeichnis und dr\'fccken Sie OK.\par
Mehr dazu: https://www.example.org/sdf-demo\par
}
EOF
  cat >colours.txt <<'EOF'
# Light blue into dark blue, white fields, green OK, red exit.
GradientColor1 = 0xF0D8B0
GradientColor2 = 0x602010
LinkColor = 0x402000
LinkTextColor = 0xFFFFFF
LinkShadowColor = 0x000000
PasswordLabelTextColor = 0x401000
TargetLabelTextColor = 0x401000
PasswordEditColor = 0xFFFFFF
PasswordEditTextColor = 0x000000
TargetEditColor = 0xFFFFFF
TargetEditTextColor = 0x000000
StatusTextColor = 0xFFFFFF
RichTextColor = 0xFFF8F0
ProgressBarColor = 0x00C0FF
OkButtonColor = 0x30A030
OkButtonTextColor = 0xFFFFFF
ExitButtonColor = 0x3030C0
ExitButtonTextColor = 0xFFFFFF
RevealButtonColor = 0x804020
RevealButtonTextColor = 0xFFFFFF
BrowseButtonColor = 0x804020
BrowseButtonTextColor = 0xFFFFFF
EOF
  printf '%s\n' "$password" >password.txt
  cd "$here"
}

pack() {
  (cd "$demo/files" && "$here/$sdfpack" --decryptor "$here/$decryptor" -o "$demo/SDF-Demo.exe" \
    --password-file "$demo/password.txt" --language de --picture "$demo/picture.bmp" \
    --description "$demo/description.rtf" --colors "$demo/colours.txt" \
    --link-url https://www.example.org/sdf-demo \
    --link-caption '<<< www.example.org/sdf-demo >>>' \
    --notice "$(printf 'Dies ist ein Demopaket. M\xc3\xb6chten Sie fortfahren?')" \
    Dokumente Bilder)
}

start() {
  echo
  echo "Demo package: $demo/SDF-Demo.exe"
  echo "Password:     $password"
  [ "${SDF_DEMO_NO_START:-0}" = 1 ] && return
  if [ "$on_windows" = 1 ]; then
    "$demo/SDF-Demo.exe"
  elif [ -z "${DISPLAY:-}" ]; then
    echo "No display (DISPLAY is not set): start it on a desktop with"
    echo "  scripts/wine-run explorer /desktop=sdf-demo,1024x768 build/demo/SDF-Demo.exe"
  else
    # A virtual desktop gives the window a frame whatever the window manager does, and the
    # 1024 by 768 screen on which it opens centred.
    scripts/wine-run explorer /desktop=sdf-demo,1024x768 "$demo/SDF-Demo.exe"
  fi
}

# The maker with the demo's folders on its command line; the password is the sender's to type
# or generate, the picture and description are in build/demo/ to choose.
start_maker() {
  local folders=("$demo/files/Dokumente" "$demo/files/Bilder") windows=() folder
  echo
  echo "The maker's window, with build/demo/files/Dokumente and Bilder listed; the demo's"
  echo "picture and description are in $demo to choose."
  [ "${SDF_DEMO_NO_START:-0}" = 1 ] && return
  if [ "$on_windows" = 1 ]; then
    for folder in "${folders[@]}"; do windows+=("$(cygpath -w "$folder")"); done
    "$sdfmake" "${windows[@]}"
    return
  fi
  # Wine sees the Linux root as drive Z:.
  for folder in "${folders[@]}"; do windows+=("Z:${folder//\//\\}"); done
  if [ -z "${DISPLAY:-}" ]; then
    echo "No display (DISPLAY is not set): start it on a desktop with"
    echo "  scripts/wine-run explorer /desktop=sdf-maker,1024x768 $sdfmake"
  else
    scripts/wine-run explorer /desktop=sdf-maker,1024x768 "$here/$sdfmake" "${windows[@]}"
  fi
}

build
make_inputs
if [ "$mode" = maker ]; then
  start_maker
else
  pack
  start
fi
