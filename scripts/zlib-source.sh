#!/usr/bin/env bash
# Unpacks Debian's zlib source package into build/deps/zlib, from which the page and the
# decryptor compile zlib (cmake/zlib_source.cmake).
# The source index comes from the machine's own Debian sources (turned into deb-src entries)
# into an apt state under build/, so the system's apt configuration is left as it is.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps=$here/build/deps
[ -f "$deps/zlib/inflate.c" ] && exit 0

apt_state=$deps/apt
rm -rf "$apt_state" && mkdir -p "$apt_state/parts" "$apt_state/lists/partial" "$apt_state/cache/archives/partial"
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_state/parts/$(basename "$sources")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_state/parts/plain.list"
fi
apt=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_state/parts"
     -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache"
     -o "APT::Sandbox::User=root")
apt-get "${apt[@]}" update -qq
# The native build's zlib1g-dev version first, so that both builds inflate with the same zlib.
# A mirror may list a version whose files it no longer serves (a security update's source is
# often gone from the pool), so every listed version with the same upstream part is tried; they
# share one upstream tarball.
installed=$(dpkg-query -W -f='${Version}' zlib1g-dev)
upstream=${installed#*:}; upstream=${upstream%-*}
mapfile -t listed < <(apt-cache "${apt[@]}" showsrc zlib | sed -n 's/^Version: //p' | sort -u)
# Each try's own output goes to a log: the versions that fail are expected, not news.
fetched=
log=$apt_state/fetch.log
: >"$log"
for version in "$installed" "${listed[@]}"; do
  case $version in *:"$upstream"-*|"$upstream"-*) ;; *) continue ;; esac
  if (cd "$apt_state" && apt-get "${apt[@]}" source --download-only "zlib=$version") >>"$log" 2>&1; then
    fetched=$version
    break
  fi
  rm -f "$apt_state"/zlib_*
done
if [ -z "$fetched" ]; then
  echo "zlib-source: no source of zlib $upstream could be fetched; what apt said:" >&2
  cat "$log" >&2
  exit 1
fi
echo "zlib-source: zlib $fetched from Debian's source package"

# apt checked the files against the signed index; the upstream tarball is all we build from.
tarball=$(ls "$apt_state"/zlib_*.orig.tar.* | head -n 1)
rm -rf "$deps/zlib.new" && mkdir -p "$deps/zlib.new"
tar -xf "$tarball" -C "$deps/zlib.new" --strip-components=1
mv "$deps/zlib.new" "$deps/zlib"
