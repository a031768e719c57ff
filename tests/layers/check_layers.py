#!/usr/bin/env python3
"""Checks that the build enforces the engine's layer order.

For every engine module target, with exactly that target's include path:
  - a header of a module at the same or a higher layer is not found;
  - a header of the game (Classes/) is not found;
  - its own headers and those of every engine module it links are found;
  - it links no engine module at its own or a higher layer.

usage: check_layers.py <c++ compiler> <layers dir> <include roots> <source dir>
"""
import concurrent.futures
import pathlib
import subprocess
import sys

# The layers of engine/README.md, lowest first. Modules on one layer do not
# see each other.
LAYER = {
    "base": 0,
    "render": 1, "input": 1, "audio": 1,
    "scene": 2,
    "actions": 3,
    "director": 4,
    "jni": 5,
    "render_sdl": 6, "render_gles": 6, "audio_sdl": 6, "audio_java": 6, "recorders": 6,
    "device": 7,
    "host": 8,
}


def main():
    compiler, layers_dir, roots_dir, source_dir = sys.argv[1:5]
    layers_dir, roots_dir, source_dir = map(pathlib.Path, (layers_dir, roots_dir, source_dir))

    modules = sorted(p.stem[len("engine_"):] for p in layers_dir.glob("engine_*.includes"))
    if not modules:
        print(f"no module include lists in {layers_dir}")
        return 1
    failures = []
    unknown = [m for m in modules if m not in LAYER]
    for m in unknown:
        failures.append(f"module engine_{m} has no layer: add it to LAYER in {__file__} and to engine/README.md")
    modules = [m for m in modules if m in LAYER]

    def header_of(module):
        found = sorted(p for p in (roots_dir / module).rglob("*.h"))
        return str(found[0].relative_to(roots_dir / module)) if found else None

    headers = {m: header_of(m) for m in modules}
    game_header = sorted((source_dir / "Classes").glob("*.h"))[0].name
    probes = []  # (module, include, expect found, why)
    for m in modules:
        links = (layers_dir / f"engine_{m}.links").read_text().split()
        deps = [l[len("engine_"):] for l in links if l.startswith("engine_")]
        for d in deps:
            if d in LAYER and LAYER[d] >= LAYER[m]:
                failures.append(f"engine_{m} links engine_{d}, which is not below it")
        for other in modules:
            if headers[other] is None:
                continue
            if other == m or other in deps:
                probes.append((m, headers[other], True, "its own header" if other == m else f"it links engine_{other}"))
            elif LAYER[other] >= LAYER[m]:
                probes.append((m, headers[other], False, f"engine_{other} is not below engine_{m}"))
        probes.append((m, game_header, False, "the engine does not see the game"))
        probes.append((m, f"Classes/{game_header}", False, "the engine does not see the game"))

    def run(probe):
        m, include, expect_found, why = probe
        flags = [f"-I{d}" for d in (layers_dir / f"engine_{m}.includes").read_text().split()]
        # From an empty directory, so the include can only come through the flags.
        proc = subprocess.run([compiler, "-std=c++20", "-E", "-x", "c++", "-o", "/dev/null", *flags, "-"],
                              input=f'#include "{include}"\n', capture_output=True, text=True, cwd=layers_dir)
        not_found = "No such file" in proc.stderr
        if expect_found and proc.returncode != 0:
            return f"engine_{m} cannot include {include} ({why}):\n{proc.stderr.strip()}"
        if not expect_found and not not_found:
            return f"engine_{m} can include {include}, but {why}"
        return None

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        failures += [f for f in pool.map(run, probes) if f]
    for f in failures:
        print("FAIL:", f)
    print(f"{len(probes)} includes probed over {len(modules)} modules, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
