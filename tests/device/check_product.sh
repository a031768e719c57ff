#!/usr/bin/env bash
# Reads a shared library the way a device's loader and a reviewer would: the
# libraries it needs (readelf -d), the symbols it takes from them (nm -D -u)
# and the symbols it defines (nm -DC --defined-only). Fails, naming each one,
# on anything of SDL and on test or host machinery: the script host, the dump
# writers, the recorders of Java calls, message boxes, log lines and audio,
# the hosts' game glue, test and benchmark frameworks.
# Usage: check_product.sh LIBRARY [REQUIRED_NEEDED...]
#   REQUIRED_NEEDED: sonames the library must need (e.g. libGLESv2.so.2).
#   READELF, NM: the binutils that read the library's ELF (a cross build's own).
set -euo pipefail
lib=$1; shift
[ -f "$lib" ] || { echo "check_product: no file $lib"; exit 2; }

READELF=${READELF:-readelf}; NM=${NM:-nm}
needed=$("$READELF" -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
undefined=$("$NM" -D -u "$lib" | awk '{print $NF}')
defined=$("$NM" -DC --defined-only "$lib" | cut -d' ' -f3-)
[ -n "$defined" ] || { echo "check_product: $lib defines no dynamic symbols (not a library?)"; exit 2; }

bad=0
report() {  # what, list
  local what=$1 list=$2
  if [ -n "$list" ]; then
    echo "$lib: $what:"; echo "$list" | sed 's/^/    /' | head -20
    bad=1
  fi
}

report "needs SDL" "$(echo "$needed" | grep -iE '^libSDL' || true)"
report "takes SDL symbols" "$(echo "$undefined" | grep -E '^(SDL_|IMG_|TTF_|Mix_)' || true)"
machinery='engine::host::|RecordingAudioEngine|engine::jni::takeRecords|engine::takeMessageBoxes|engine::Log::takeCaptured|engine::Log::startCapture|GameHost|addDumpContributor|runHeadless|runDesktop|dumpJson|ScriptRunner|SdlRenderer|SdlAudio|testing::|benchmark::|ForTests'
report "defines test or host machinery" "$(echo "$defined" | grep -E "$machinery" || true)"
report "expects test or host machinery from elsewhere" \
  "$(echo "$undefined" | c++filt | grep -E "$machinery" || true)"
for soname in "$@"; do
  echo "$needed" | grep -qxF "$soname" || report "does not need $soname" "(needed: $(echo $needed))"
done

if [ $bad -eq 0 ]; then
  echo "$lib: clean ($(echo "$needed" | wc -l) needed libraries, $(echo "$defined" | wc -l) symbols defined)"
fi
exit $bad
