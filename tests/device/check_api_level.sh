#!/usr/bin/env bash
# Reads what a library takes from the C library (libc, libm, libdl: the
# undefined dynamic symbols bound to a GLIBC_ version, readelf --dyn-syms) and
# fails on each that Android's C library offers only above an API level, or
# not at all, on an ABI (the table ../shared/android/bionic-api-levels.tsv:
# symbol, library, then the first level per ABI, "-" where the ABI has none).
# Names that only glibc's headers produce are checked as the NDK's headers
# would spell them (tests/device/glibc_header_names.tsv).
# Usage: check_api_level.sh ABI LEVEL TABLE LIBRARY
#   ABI: armeabi-v7a, arm64-v8a, x86 or x86_64. READELF: the library's own binutils.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: check_api_level.sh ABI LEVEL TABLE LIBRARY"; exit 2; }
abi=$1 level=$2 table=$3 lib=$4
names=$(dirname "$0")/glibc_header_names.tsv
for f in "$table" "$lib" "$names"; do [ -f "$f" ] || { echo "check_api_level: no file $f"; exit 2; }; done
READELF=${READELF:-readelf}

# Undefined symbols with their versions: "name@GLIBC_2.17" (or "@@").
imports=$("$READELF" --dyn-syms -W "$lib" | awk '$7 == "UND" && $8 ~ /@GLIBC_/ {sub(/@.*/, "", $8); print $8}' | sort -u)
[ -n "$imports" ] || { echo "check_api_level: $lib takes nothing from the C library (not a library of this C library?)"; exit 2; }

python3 - "$abi" "$level" "$table" "$names" "$lib" <(echo "$imports") <<'PY'
import sys
abi, level, table, names, lib, imports = sys.argv[1:]
level = int(level)
rows = [l.rstrip("\n").split("\t") for l in open(table) if l.strip() and not l.startswith("#")]
head, rows = rows[0], rows[1:]
if abi not in head:
    sys.exit("check_api_level: no column for ABI %s in %s" % (abi, table))
col = head.index(abi)
first = {r[0]: r[col] for r in rows}
glibc_only = {}
for l in open(names):
    if l.strip() and not l.startswith("#"):
        glibc, ndk, why = l.rstrip("\n").split("\t")
        glibc_only[glibc] = ndk
bad, passed, mapped = [], 0, []
for name in open(imports).read().split():
    looked = glibc_only.get(name, name)
    if looked == "-":
        mapped.append(name)
        continue
    if looked != name:
        mapped.append("%s (as %s)" % (name, looked))
    at = first.get(looked)
    if at is None:
        bad.append("%s: not in Android's C library" % looked)
    elif at == "-":
        bad.append("%s: not on %s" % (looked, abi))
    elif int(at) > level:
        bad.append("%s: from API %s" % (looked, at))
    else:
        passed += 1
if bad:
    print("%s: takes from the C library what API %d on %s does not offer:" % (lib, level, abi))
    for b in bad:
        print("    " + b)
    sys.exit(1)
print("%s: API %d on %s: %d C-library imports offered; glibc's own names: %s"
      % (lib, level, abi, passed, ", ".join(mapped) or "none"))
PY
