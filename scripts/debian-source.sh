# Sourced by scripts/build-*-win64.sh: the Debian packages a build needs, and
# a Debian source package fetched and unpacked as dpkg-source would.

# Installs those of the packages named that are missing.
install_missing() {
  local need=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  ((${#need[@]})) || return 0
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
}

# unpack_debian_source POOL ORIG ORIG_SHA256 DEBIAN DEBIAN_SHA256 WORK SRC
# Fetches the two tarballs from POOL into WORK by apt's own downloader, each
# refused unless it has its SHA-256 (those of the release's signed Sources
# index), unpacks them into SRC and applies Debian's patches in their order.
unpack_debian_source() {
  local pool=$1 orig=$2 orig_sha=$3 debian=$4 debian_sha=$5 work=$6 src=$7 f sha p
  for f in "$orig:$orig_sha" "$debian:$debian_sha"; do
    sha=${f##*:}
    f=${f%:*}
    # (its warning that root, not _apt, downloads is left out)
    /usr/lib/apt/apt-helper -qq download-file "$pool/${f//+/%2b}" "$work/$f" "SHA256:$sha" \
      2> >(grep -v 'unsandboxed as root' >&2) >/dev/null
    echo "$sha  $work/$f" | sha256sum -c --quiet -
  done
  mkdir "$src"
  tar -xJf "$work/$orig" -C "$src" --strip-components=1
  tar -xJf "$work/$debian" -C "$src"
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$src/debian/patches/series" | while read -r p _; do
    patch -d "$src" -p1 -s -F0 <"$src/debian/patches/$p"
  done
}
