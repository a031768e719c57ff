#!/usr/bin/python3
"""The GL renderer's shaders are GLSL ES 1.00 as OpenGL ES 2.0 takes it: each is
taken from the renderer's source and checked by glslang under `#version 100`.

Usage: check_shaders.py GLSLANG_VALIDATOR RENDERER_SOURCE
"""
import re
import subprocess
import sys
import tempfile


def main():
    validator, source = sys.argv[1], sys.argv[2]
    text = open(source, encoding="utf-8").read()
    shaders = {"vert": re.search(r'kVertexShader = R"\((.*?)\)";', text, re.S),
               "frag": re.search(r'kFragmentShader = R"\((.*?)\)";', text, re.S)}
    failed = False
    for stage, found in shaders.items():
        if not found:
            print("FAILED: no %s shader found in %s" % (stage, source))
            failed = True
            continue
        with tempfile.NamedTemporaryFile("w", suffix="." + stage) as f:
            f.write("#version 100\n" + found.group(1))
            f.flush()
            run = subprocess.run([validator, f.name], capture_output=True, text=True)
        if run.returncode != 0:
            print("FAILED: the %s shader is not GLSL ES 1.00:\n%s" % (stage, run.stdout + run.stderr))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
