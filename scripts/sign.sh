#!/usr/bin/env bash
# Signs one Windows executable in place with Authenticode (SHA-256) and the maker's code-signing
# certificate, using osslsigncode. scripts/release.sh runs it on each dvwake.exe and each installer,
# and makensis runs it on each uninstaller before packing it into its installer (!uninstfinalize).
# Usage: scripts/sign.sh FILE NAME
#   NAME is the program name the signature carries (Windows shows it in its security prompts).
# Environment (scripts/release.sh checks and passes them on):
#   DW_SIGN_PFX            the PKCS#12 file: the certificate, its chain and its private key
#   DW_SIGN_PASSWORD_FILE  a file that holds the PKCS#12 password on one line (unset: no password);
#                          osslsigncode reads the file itself, so the password is never part of a
#                          command line, an environment or a log
#   DW_SIGN_TIMESTAMP_URL  an RFC 3161 timestamp server (unset: no timestamp)
#   SOURCE_DATE_EPOCH      the signing time that the signature records (seconds since 1970)
# Without a timestamp the result depends only on the file, the key and these settings: signing the
# same file again gives the same bytes (for an RSA key; an ECDSA signature differs every time).
set -euo pipefail

die() { printf 'sign: %s\n' "$*" >&2; exit 1; }

[[ $# -eq 2 ]] || die "usage: $0 FILE NAME"
file="$1" name="$2"
[[ -f $file ]] || die "$file: no such file"
[[ -n ${DW_SIGN_PFX:-} && -f $DW_SIGN_PFX ]] || die "DW_SIGN_PFX names no file: ${DW_SIGN_PFX:-(unset)}"
[[ -z ${DW_SIGN_PASSWORD_FILE:-} || -f $DW_SIGN_PASSWORD_FILE ]] ||
  die "DW_SIGN_PASSWORD_FILE names no file: $DW_SIGN_PASSWORD_FILE"
[[ ${SOURCE_DATE_EPOCH:-} =~ ^[0-9]+$ ]] || die "SOURCE_DATE_EPOCH is not a time in seconds"
command -v osslsigncode >/dev/null || die "osslsigncode is not installed (scripts/setup.sh installs it)"

args=(sign -pkcs12 "$DW_SIGN_PFX" -h sha256 -n "$name" -time "$SOURCE_DATE_EPOCH")
[[ -n ${DW_SIGN_PASSWORD_FILE:-} ]] && args+=(-readpass "$DW_SIGN_PASSWORD_FILE")
[[ -n ${DW_SIGN_TIMESTAMP_URL:-} ]] && args+=(-ts "$DW_SIGN_TIMESTAMP_URL")

# Signed into a new file in a folder of its own beside it (osslsigncode writes no file that exists),
# which then replaces the original, with its permissions.
work="$(mktemp -d "$file.signing.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# osslsigncode prints "Succeeded" or its errors; only the errors are of interest.
if ! out="$(osslsigncode "${args[@]}" -in "$file" -out "$work/signed" 2>&1 </dev/null)"; then
  printf '%s\n' "$out" >&2
  die "signing $file failed"
fi
chmod --reference="$file" "$work/signed"
mv -f "$work/signed" "$file"
