#!/usr/bin/env bash
# Tests of DOODLIX.SCR under Wine: the file itself (its kind, the DLLs it needs, its resources)
# and the Windows download beside it.
# Usage: tests/windows/run_wine_file_tests.sh [DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]
# (arguments, output and settings as tests/windows/lib.sh says).

# shellcheck source=tests/windows/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_setup "$@"

# ---- Cases

# The file: a 64-bit GUI program that needs no DLL beyond the system's, with the saver's name in
# string 1, its version information and its icon.
case_file() {
  check_match "a 64-bit Windows GUI program" 'PE32\+ executable \(GUI\) x86-64' "$(file -b "$SCR")"
  if command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1; then
    local dlls
    dlls=$(x86_64-w64-mingw32-objdump -p "$SCR" | sed -n 's/.*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
    check "only system DLLs are needed" "GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL WINMM.DLL " "$dlls"
  fi
  # A string table block: 16 strings, each a 16-bit length and that many UTF-16 units; string 1
  # is the second of the first block.
  local units text="" len
  wrestool -x --raw --type=6 --name=1 "$SCR" >"$WORK/strings.bin" 2>/dev/null
  read -r -a units <<<"$(od -An -tu2 -v "$WORK/strings.bin" | tr -s ' \n' '  ')"
  if ((${#units[@]} >= 2)); then
    len=${units[${units[0]} + 1]}
    local start=$((units[0] + 2))
    for ((k = start; k < start + len && k < ${#units[@]}; k++)); do
      text+=$(printf '%b' "\\x$(printf %02x "${units[k]}")")
    done
  fi
  check "string resource 1" "Doodlix'N Tavs!" "$text"
  local version
  version=$(wrestool -x --raw --type=16 "$SCR" 2>/dev/null | tr -d '\0')
  check_match "version information: InternalName" 'InternalName[^A-Za-z]*DOODLIX!' "$version"
  check_match "version information: FileDescription" "FileDescription[^A-Za-z]*SCRNSAVE:Doodlix'N Tavs!" "$version"
  # The icon's 32 px image (the second of 16, 32, 48 and 256) has the pixels of its XPM,
  # transparency included (both laid on magenta to compare).
  wrestool -x --type=14 --name=1 -o "$WORK/icon.ico" "$SCR" 2>/dev/null
  convert "$WORK/icon.ico[1]" -background magenta -flatten "$WORK/icon.png" 2>/dev/null
  convert "$ROOT/core/resources/saver_icon.xpm" -background magenta -flatten "$WORK/icon_xpm.png" 2>/dev/null
  check "icon resource equals core/resources/saver_icon.xpm (differing pixels)" 0 \
    "$(same_pixels "$WORK/icon.png" "$WORK/icon_xpm.png")"
  check "icon resource: its image sizes" "16x16 32x32 48x48 256x256" \
    "$(identify -format '%wx%h\n' "$WORK/icon.ico" 2>/dev/null | sort -n | tr '\n' ' ' | sed 's/ $//')"
  check_match "version information: CompanyName" "CompanyName[^A-Za-z]*The Doodlix'N Tavs! authors" "$version"
  check_match "version information: LegalCopyright" \
    "LegalCopyright[^A-Za-z]*Copyright \(c\) 2026 the Doodlix'N Tavs! authors; MIT License" "$version"
  local manifest
  manifest=$(wrestool -x --raw --type=24 --name=1 "$SCR" 2>/dev/null)
  check_match "manifest: per-monitor DPI awareness (v2)" '<dpiAwareness[^>]*>PerMonitorV2' "$manifest"
  check_match "manifest: common controls 6" 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$manifest"
  check_match "manifest: Windows 10 and 11 supported" 'supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"' "$manifest"

  # The download beside it holds the same DOODLIX.SCR, TADA.WAV, the licence and a README.txt.
  local zip
  zip=$(find "$(dirname "$SCR")" -maxdepth 1 -name 'doodlix-*-windows-x64.zip' | head -n 1)
  if [[ -z "$zip" ]]; then fail "Windows download" "no doodlix-*-windows-x64.zip beside $SCR"; return; fi
  mkdir -p "$WORK/zip"
  (cd "$WORK/zip" && cmake -E tar xf "$zip")
  check "Windows download: its files" "DOODLIX.SCR LICENSE README.txt TADA.WAV" \
    "$(find "$WORK/zip" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ' | sed 's/ $//')"
  if cmp -s "$WORK/zip/DOODLIX.SCR" "$SCR"; then pass "Windows download: the DOODLIX.SCR built"; else
    fail "Windows download: the DOODLIX.SCR built" "differs from $SCR"; fi
  check_match "Windows download: README.txt says how to install" 'Right-click DOODLIX.SCR and choose Install' \
    "$(tr -d '\r' <"$WORK/zip/README.txt" | tr '\n' ' ')"
  check_match "Windows download: README.txt tells of the warning for an unsigned program and how to unblock it" \
    'not signed.*Windows protected your PC.*tick Unblock.*Unblock-File' "$(tr -d '\r' <"$WORK/zip/README.txt" | tr '\n' ' ')"
  # Older Notepads show a file with bare LF line ends as one long line.
  local text lf crlf
  for text in LICENSE README.txt; do
    lf=$(tr -cd '\n' <"$WORK/zip/$text" | wc -c)
    crlf=$(grep -c $'\r$' "$WORK/zip/$text")
    check "Windows download: $text has Windows line ends only (lines, lines ending in CR LF, lone CRs)" \
      "$lf $lf 0" "$lf $crlf $(( $(tr -cd '\r' <"$WORK/zip/$text" | wc -c) - crlf ))"
  done
  check "Windows download: LICENSE is the source's, line ends aside" "" \
    "$(tr -d '\r' <"$WORK/zip/LICENSE" | cmp - "$ROOT/LICENSE" 2>&1)"
  check "Windows download: TADA.WAV is a WAV file" "RIFF WAVE" \
    "$(head -c 4 "$WORK/zip/TADA.WAV") $(tail -c +9 "$WORK/zip/TADA.WAV" | head -c 4)"
  # The zip holds the files alone, so README.txt cannot tell to unpack "this folder".
  check_match "Windows download: README.txt says to unpack the zip into a folder" \
    'Unpack the zip into a folder of its own' "$(tr -d '\r' <"$WORK/zip/README.txt" | tr '\n' ' ')"
  check "Windows download: README.txt speaks of no folder in the zip" "" \
    "$(grep -io 'unpack this folder' "$WORK/zip/README.txt")"

  # The same files packed under umask 022 and 077, by the build's own rule, give the same zip,
  # and the build's: each member's mode is set, not taken from the packer's umask.
  local mask zips=() epoch
  epoch=$(TZ=UTC zipinfo -T "$zip" DOODLIX.SCR 2>/dev/null | awk '{ print $(NF-1) }')
  for mask in 022 077; do
    ( umask "$mask" && mkdir -p "$WORK/repack-$mask" && cp "$WORK/zip/"* "$WORK/repack-$mask/" &&
      cmake -DZIP="$WORK/zip-$mask.zip" -DSTAGE="$WORK/stage-$mask" \
        -DEPOCH="$(TZ=UTC date -d "${epoch:0:8} ${epoch:9:2}:${epoch:11:2}:${epoch:13:2}" +%s 2>/dev/null)" \
        "-DFILES=$WORK/repack-$mask/DOODLIX.SCR;$WORK/repack-$mask/TADA.WAV;$WORK/repack-$mask/LICENSE;$WORK/repack-$mask/README.txt" \
        -P "$ROOT/cmake/windows_zip.cmake" ) >"$WORK/repack-$mask.log" 2>&1
    zips+=("$WORK/zip-$mask.zip")
  done
  check "Windows download: packed under umask 022 and 077, the same file" \
    "$(sha256sum <"${zips[0]}")" "$(sha256sum <"${zips[1]}" 2>&1)"
  check "Windows download: the build's zip is that file" "$(sha256sum <"$zip")" "$(sha256sum <"${zips[1]}" 2>&1)"
  check "Windows download: its members' modes" \
    "-rwxr-xr-x DOODLIX.SCR -rw-r--r-- TADA.WAV -rw-r--r-- LICENSE -rw-r--r-- README.txt" \
    "$(zipinfo "${zips[1]}" 2>&1 | awk '$1 ~ /^[-d]/ { printf "%s%s %s", sep, $1, $NF; sep = " " }')"
}

# The cases whose display is not 640x480 (without "case_"), and its size ("-": none).
wine_run_cases "file:-"
