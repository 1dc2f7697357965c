# shellcheck shell=bash
# What a sender's package shows when made without link or picture options, and with a picture
# as senders have one. Sourced by run.sh, after lib.sh and cases.sh.

# stored_picture FILE OUT.bmp: the picture block of an SDF file, inflated (its header stands
# 120 bytes before the end: the design record and the magic number follow it).
stored_picture() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
packed, unpacked, stored = struct.unpack_from("<iii", data, len(data) - 120)
block = data[len(data) - 120 - stored:len(data) - 120]
open(sys.argv[2], "wb").write(zlib.decompress(block) if packed != unpacked else block)
PY
}

# expect_box_shows SHOT BMP: the picture box on the screen holds exactly the stored picture.
expect_box_shows() {
  local px py pw ph differ
  read -r px py pw ph <<<"$(drv control-rect "$main_window" SdfPaintBox 0)"
  [ "$pw $ph" = "385 185" ] || { fail "picture box is $pw by $ph"; return; }
  convert "$e2e_artifacts/$1.png" -crop "${pw}x$ph+$px+$py" +repage "$e2e_work/$1_box.png"
  differ=$(compare -metric AE "$e2e_work/$1_box.png" "$2" null: 2>&1)
  [ "$differ" = 0 ] || fail "$differ pixels of the picture box differ from the stored picture"
}

# No placeholder address: the strip shows the package's name, and the picture box the stored
# default picture, pixel for pixel.
case_sender_default_look() {
  local file
  one_file_inputs Quartalsbericht
  open_package Quartalsbericht x.txt || return
  mouse_away
  screenshot sender_default_look
  expect_text "link strip" "Quartalsbericht" "$(drv control-text "$main_window" SdfLinkStrip 0)"
  file=$WINEPREFIX/drive_c/e2e/Quartalsbericht/Quartalsbericht.exe
  stored_picture "$file" "$e2e_work/default_picture.bmp"
  expect_box_shows sender_default_look "$e2e_work/default_picture.bmp"
  click_control Button 1
  expect_exit_0 20
}

# An 800x600 PNG of a circle: shown as a circle (fitted, not stretched), the box filled.
case_sender_png_picture() {
  local in
  one_file_inputs sender_png
  in=$e2e_work/in/sender_png
  convert -size 800x600 xc:white -fill red -draw 'circle 400,300 400,20' "$in/Himmel.png"
  open_package sender_png --picture Himmel.png --link-url https://example.org/ \
    --link-caption 'Zur Webseite' x.txt || return
  mouse_away
  screenshot sender_png_picture
  stored_picture "$WINEPREFIX/drive_c/e2e/sender_png/sender_png.exe" "$e2e_work/sender_png.bmp"
  expect_box_shows sender_png_picture "$e2e_work/sender_png.bmp"
  # The circle's extent across and down: equal within a pixel.
  local across down
  across=$(convert "$e2e_work/sender_png.bmp" -crop 385x1+0+92 -fill black +opaque red -fill white -opaque red -format '%[fx:mean*w]' info:)
  down=$(convert "$e2e_work/sender_png.bmp" -crop 1x185+192+0 -fill black +opaque red -fill white -opaque red -format '%[fx:mean*h]' info:)
  python3 -c "import sys; sys.exit(abs($across - $down) > 1.5)" ||
    fail "the circle is $across pixels across and $down down"
  click_control Button 1
  expect_exit_0 20
}

cases+=(sender_default_look sender_png_picture)
