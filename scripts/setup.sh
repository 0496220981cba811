#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12) and cross-builds a static PCRE2 for
# both Windows targets into build/deps/{win64,win32}. Safe to run again: every step is skipped
# when its result is already there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/build/deps"

# Packages, and why:
#   cmake ninja-build g++            native tree (pure library + unit tests)
#   clang                            fuzz tree (libFuzzer)
#   g++-mingw-w64-{x86-64,i686}-posix  Windows trees (the posix thread model has std::thread)
#   wine wine64                      runs the 64-bit program and tests; wine32 (i386, below) the
#                                    32-bit ones, where the kernel runs 32-bit code
#   xvfb x11-utils imagemagick       a virtual display, xdpyinfo to probe one, import for screenshots
#   googletest libgtest-dev libgmock-dev  GoogleTest sources (/usr/src/googletest) and native libs
#   libpcre2-dev                     PCRE2 for the native tree
#   dpkg-dev                         dpkg-source, to unpack the PCRE2 source package
#   fonts-wqy-microhei               CJK glyphs for Wine, so the Chinese interface shows real text
#                                    in screenshots: one 5 MB sans-serif font made for screens
#                                    (Noto CJK is about 90 MB; WenQuanYi Zen Hei 16 MB)
#   fonts-dejavu-extra               DejaVu Sans Condensed, Wine's stand-in for Tahoma: its widths,
#                                    and Hebrew and Arabic glyphs (scripts/winebed.sh)
#   php-cli php-sqlite3              the web service (service/) that the tests talk to
#   php-pgsql postgresql             its feedback store in PostgreSQL: the tests run a throw-away
#                                    cluster (tests/service/testpostgres.sh)
#   python3 openssl                  its test front: TLS and plain HTTP on one port, a throw-away CA
#   nsis                             the release packages: makensis for the installers (python3
#                                    writes the zips, scripts/release.sh)
#   python3-yaml                     reads the winget manifests back in their check
#                                    (tests/release/check_manifests.py)
#   osslsigncode                     Authenticode signatures: signs a release made with a
#                                    code-signing certificate (scripts/sign.sh) and checks the
#                                    signatures of the test release (tests/release/check_signatures.py)
#   strace                           records the commands of the signed test release, in which
#                                    that check looks for the password (scripts/test.sh)
#   libfuse3-dev fuse3               the slow drive of the write-time test: a small FUSE file
#                                    system (tests/e2e/fixtures/slowfs.c) and fusermount3
packages=(cmake ninja-build g++ clang g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          wine wine64 xvfb x11-utils imagemagick googletest libgtest-dev libgmock-dev
          libpcre2-dev dpkg-dev fonts-wqy-microhei fonts-dejavu-extra php-cli php-sqlite3 php-pgsql
          postgresql python3 openssl nsis python3-yaml osslsigncode strace
          libfuse3-dev fuse3)

log() { printf 'setup: %s\n' "$*"; }

# Scripts started side by side (test.sh, run.sh) take turns here.
mkdir -p "$root/build"
exec 8>"$root/build/.setup.lock"
flock 8

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "setup: needs root for: $*" >&2
    exit 1
  fi
}

export DEBIAN_FRONTEND=noninteractive
# Wait for a running apt or dpkg instead of failing on its lock.
apt_opts=(-o DPkg::Lock::Timeout=900 -o Acquire::Retries=3)

apt_updated=0
apt_update() {
  if [[ $apt_updated -eq 0 ]]; then
    log "apt-get update"
    as_root apt-get "${apt_opts[@]}" update -qq
    apt_updated=1
  fi
}

# ---- 1. packages ----
# One dpkg-query for all of them keeps a second run quick.
declare -A have=()
while read -r name state; do
  if [[ $state == "install ok installed" ]]; then have[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" wine32 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${have[$p]:-} ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  apt_update
  log "installing ${missing[*]}"
  as_root apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---- 1b. 32-bit Wine, where the kernel runs 32-bit code ----
# Whether it does is a property of the kernel, not of a package: a static i386 Linux program of 96
# bytes (it only exits with status 42) tells. Where it runs, Debian's wine32 from the i386
# architecture runs the 32-bit program beside the 64-bit one. Where the kernel refuses it, wine32
# is left out (there it also broke the 64-bit launcher) and the 32-bit tests are reported skipped.
# build/kernel32bit records the answer for scripts/test.sh: "yes", or "no: <reason>".
probe="$root/build/i386-probe"
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'\
'\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'\
'\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'\
'\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'\
'\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'\
'\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$probe"
chmod +x "$probe"
status=0
probe_out="$("$probe" 2>&1)" || status=$?
rm -f "$probe"
if [[ $status -eq 42 ]]; then
  if [[ -z ${have[wine32]:-} ]]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      log "adding the i386 architecture for wine32"
      as_root dpkg --add-architecture i386
      apt_updated=0
    fi
    apt_update
    log "installing wine32 (i386)"
    as_root apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends wine32:i386
  fi
  echo yes >"$root/build/kernel32bit"
else
  reason="this kernel does not run 32-bit (i386) programs (the probe gave status $status${probe_out:+: $probe_out})"
  echo "no: $reason" >"$root/build/kernel32bit"
  log "$reason; the 32-bit program is built but not run"
  if [[ -n ${have[wine32]:-} ]]; then
    echo "setup: wine32 is installed, but this kernel refuses 32-bit code, and there it breaks the 64-bit wine launcher. Remove it (apt-get remove wine32:i386)." >&2
    exit 1
  fi
fi

# ---- 2. PCRE2 for Windows ----
# Only what the e-mail check needs: 8-bit code units, no Unicode tables (the pattern and the
# subject are matched as bytes), no JIT, no tools; each function in a section of its own so that
# the executable's linker drops what is never called; built for size (MinSizeRel: -Os), as it only
# ever matches one short address (with Release's -O3 the 32-bit program was 40 KB larger). A
# prefix built with other options is built again.
pcre2_options=(-DCMAKE_BUILD_TYPE=MinSizeRel
               -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF
               -DPCRE2_SUPPORT_UNICODE=OFF -DPCRE2_SUPPORT_JIT=OFF
               -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
               -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
               -DPCRE2_SUPPORT_LIBEDIT=OFF "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections")
pcre2_stamp="${pcre2_options[*]}"
targets=()
for arch in win64 win32; do
  [[ -f $deps/$arch/lib/libpcre2-8.a && -f $deps/$arch/include/pcre2.h &&
     -f $deps/$arch/options && $(<"$deps/$arch/options") == "$pcre2_stamp" ]] || targets+=("$arch")
done

if [[ ${#targets[@]} -gt 0 ]]; then
  src=""
  [[ -d $deps/src ]] && src="$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'pcre2-*' | sort | tail -n 1)"
  if [[ -z $src ]]; then
    # A deb-src entry for the Debian mirror the system already uses, in a file of its own.
    srcfile=/etc/apt/sources.list.d/drivewake-deb-src.sources
    if ! ls /var/lib/apt/lists/*_source_Sources* >/dev/null 2>&1; then
      if [[ ! -f $srcfile ]]; then
        # shellcheck disable=SC1091
        codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
        uri="" keyring=""
        # deb822 files first (Debian 12), then a classic sources.list.
        for f in /etc/apt/sources.list.d/*.sources; do
          [[ -f $f ]] || continue
          stanza="$(awk -v c="$codename" '
            BEGIN { RS = ""; FS = "\n" }
            {
              types = ""; uris = ""; suites = ""; key = ""
              for (i = 1; i <= NF; i++) {
                if ($i ~ /^Types:/)     types  = " " substr($i, 7) " "
                if ($i ~ /^URIs:/)      uris   = substr($i, 6)
                if ($i ~ /^Suites:/)    suites = " " substr($i, 8) " "
                if ($i ~ /^Signed-By:/) key    = substr($i, 11)
              }
              if (types ~ / deb / && suites ~ (" " c " ")) { gsub(/^ +| +$/, "", uris); gsub(/^ +| +$/, "", key); print uris "\t" key; exit }
            }' "$f")"
          if [[ -n $stanza ]]; then
            uri="${stanza%%$'\t'*}"; keyring="${stanza#*$'\t'}"
            break
          fi
        done
        if [[ -z $uri && -f /etc/apt/sources.list ]]; then
          uri="$(awk -v c="$codename" '$1 == "deb" && $3 == c { print $2; exit }' /etc/apt/sources.list)"
        fi
        uri="${uri%% *}"
        [[ -n $uri ]] || uri="http://deb.debian.org/debian"
        log "adding deb-src for $uri $codename"
        {
          echo "Types: deb-src"
          echo "URIs: $uri"
          echo "Suites: $codename"
          echo "Components: main"
          [[ -n $keyring ]] && echo "Signed-By: $keyring"
        } | as_root tee "$srcfile" >/dev/null
      fi
      apt_updated=0
      apt_update
    fi
    mkdir -p "$deps/src"
    log "fetching the pcre2 source package"
    (cd "$deps/src" && apt-get "${apt_opts[@]}" source --download-only -qq pcre2)
    dsc="$(ls "$deps/src"/pcre2_*.dsc | sort | tail -n 1)"
    (cd "$deps/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
    src="$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'pcre2-*' | sort | tail -n 1)"
  fi

  for arch in "${targets[@]}"; do
    case $arch in
      win64) toolchain="$root/cmake/toolchain-mingw64.cmake" ;;
      win32) toolchain="$root/cmake/toolchain-mingw32.cmake" ;;
    esac
    log "building static PCRE2 for $arch from $(basename "$src")"
    bld="$deps/build-pcre2-$arch"
    rm -rf "$bld"
    cmake -S "$src" -B "$bld" -G Ninja -Wno-dev \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_INSTALL_PREFIX="$deps/$arch" \
      -DBUILD_SHARED_LIBS=OFF "${pcre2_options[@]}" >"$bld.log" 2>&1 \
      && cmake --build "$bld" >>"$bld.log" 2>&1 \
      && cmake --install "$bld" >>"$bld.log" 2>&1 \
      || { echo "setup: PCRE2 build for $arch failed; see $bld.log" >&2; tail -n 30 "$bld.log" >&2; exit 1; }
    [[ -f $deps/$arch/lib/libpcre2-8.a ]] || { echo "setup: $deps/$arch/lib/libpcre2-8.a was not produced" >&2; exit 1; }
    printf '%s' "$pcre2_stamp" >"$deps/$arch/options"
  done
fi

log "ready"
