#!/usr/bin/env bash
# Reads a shared library the way a device's loader and a reviewer would: the
# libraries it needs (readelf -d), the symbols it takes from them (nm -D -u)
# and the symbols it defines (nm -DC --defined-only). Fails, naming each one,
# on anything of SDL and on test or host machinery: the script host, the dump
# writers, the recorders of Java calls, message boxes, log lines and audio,
# the hosts' game glue, test and benchmark frameworks. With the options, also
# on what an NDK build needs: dynamic symbols beyond the export list (or listed
# ones missing), load segments aligned below a page size, the wrong C++
# standard library.
# Usage: check_product.sh [--exports LIST] [--page-size BYTES] [--stdlib libstdc++|libc++]
#                         LIBRARY [REQUIRED_NEEDED...]
#   LIST: the linker version script the library was linked with (jni/libgame.exports).
#   REQUIRED_NEEDED: sonames the library must need (e.g. libGLESv2.so.2).
#   READELF, NM: the binutils that read the library's ELF (a cross build's own).
set -euo pipefail
exports="" page_size="" stdlib=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exports) exports=$2; shift 2 ;;
    --page-size) page_size=$2; shift 2 ;;
    --stdlib) stdlib=$2; shift 2 ;;
    *) break ;;
  esac
done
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
case "$stdlib" in
  "") ;;
  libstdc++) want='^libstdc\+\+\.so' other='^libc\+\+(_shared)?\.so' ;;
  libc++) want='^libc\+\+(_shared)?\.so' other='^libstdc\+\+\.so' ;;
  *) echo "check_product: unknown --stdlib $stdlib"; exit 2 ;;
esac
if [ -n "$stdlib" ]; then
  echo "$needed" | grep -qE "$want" || report "does not need $stdlib" "(needed: $(echo $needed))"
  report "needs the other C++ standard library" "$(echo "$needed" | grep -E "$other" || true)"
fi

# Load segments: each aligned to at least the page size (readelf -lW: the last
# column of a LOAD line).
if [ -n "$page_size" ]; then
  low=$("$READELF" -lW "$lib" | while read -r type rest; do
    [ "$type" = LOAD ] && [ $(( ${rest##* } )) -lt "$page_size" ] && echo "LOAD $rest"
  done || true)
  report "has load segments aligned below $page_size bytes" "$low"
fi

# Exports: the defined dynamic symbols against the version script's global
# names (C names as they are, C++ names demangled, both as globs), both ways.
if [ -n "$exports" ]; then
  [ -f "$exports" ] || { echo "check_product: no export list $exports"; exit 2; }
  mangled=$("$NM" -D --defined-only "$lib" | awk '{print $NF}')
  verdict=$(python3 - "$exports" <(echo "$mangled") <(echo "$mangled" | c++filt) <<'PY'
import fnmatch, re, sys
script, mangled, demangled = (open(f).read() for f in sys.argv[1:])
script = re.sub(r"/\*.*?\*/", "", script, flags=re.S)
glob = script.split("global:", 1)[1].split("local:", 1)[0]
cxx_block = re.search(r'extern\s+"C\+\+"\s*\{(.*?)\}', glob, re.S)
cxx = [p.strip().strip('"') for p in cxx_block.group(1).split(";") if p.strip()] if cxx_block else []
c = [p.strip() for p in (glob[: cxx_block.start()] + glob[cxx_block.end():] if cxx_block else glob).split(";") if p.strip()]
syms = list(zip(mangled.split("\n"), demangled.split("\n")))
syms = [(m, d) for m, d in syms if m]
def listed(m, d):
    return any(fnmatch.fnmatchcase(m, p) for p in c) or any(fnmatch.fnmatchcase(d, p) for p in cxx)
extra = [d for m, d in syms if not listed(m, d)]
unused = [p for p in c if not any(fnmatch.fnmatchcase(m, p) for m, _ in syms)]
unused += [p for p in cxx if not any(fnmatch.fnmatchcase(d, p) for _, d in syms)]
print("EXPORTS %d %d" % (len(syms), len([m for m, _ in syms if m.startswith(("Java_", "JNI_"))])))
for d in extra[:20]: print("EXTRA " + d)
if len(extra) > 20: print("EXTRA ... and %d more" % (len(extra) - 20))
for p in unused: print("UNUSED " + p)
PY
)
  report "exports what its list does not name" "$(sed -n 's/^EXTRA //p' <<<"$verdict")"
  report "exports nothing for these entries of $(basename "$exports")" "$(sed -n 's/^UNUSED //p' <<<"$verdict")"
  read -r _ exported entry_points <<<"$(grep '^EXPORTS' <<<"$verdict")"
  echo "$lib: $exported dynamic symbols defined, $entry_points of them JNI entry points"
fi

for soname in "$@"; do
  echo "$needed" | grep -qxF "$soname" || report "does not need $soname" "(needed: $(echo $needed))"
done

if [ $bad -eq 0 ]; then
  echo "$lib: clean ($(echo "$needed" | wc -l) needed libraries, $(echo "$defined" | wc -l) symbols defined)"
fi
exit $bad
