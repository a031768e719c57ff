# Particle definitions in the engine's property-list format (keys listed at
# the top of engine/scene/Particles.h). Values are written with fixed
# formatting so that the files are byte-identical from run to run.

ADDITIVE = (770, 1)

EFFECTS = {
    # A find: a quick burst of golden stars that falls away (the node is drawn
    # at the objects' scale, about 0.44, so sizes here are twice what shows).
    "star.plist": {
        "textureFileName": "particle_star.png",
        "emitterType": 0,
        "duration": 0.15,
        "maxParticles": 40,
        "emissionRate": 260,
        "particleLifespan": 0.8,
        "particleLifespanVariance": 0.25,
        "angle": 90,
        "angleVariance": 180,
        "speed": 230,
        "speedVariance": 80,
        "gravityx": 0,
        "gravityy": -320,
        "sourcePositionVariancex": 8,
        "sourcePositionVariancey": 8,
        "startParticleSize": 44,
        "startParticleSizeVariance": 14,
        "finishParticleSize": 10,
        "finishParticleSizeVariance": 4,
        "rotationStart": 0,
        "rotationStartVariance": 180,
        "rotationEnd": 360,
        "rotationEndVariance": 180,
        "startColorRed": 1.0, "startColorGreen": 0.9, "startColorBlue": 0.35, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.2,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 0.55, "finishColorBlue": 0.1, "finishColorAlpha": 0.0,
        "blend": ADDITIVE,
        "autoRemoveOnFinish": True,
    },
    # A hint: sparks circling in on the object for two seconds; the duration
    # is how long the hint shows.
    "hint.plist": {
        "textureFileName": "particle_glow.png",
        "emitterType": 1,
        "duration": 2.0,
        "maxParticles": 70,
        "emissionRate": 35,
        "particleLifespan": 0.9,
        "particleLifespanVariance": 0.2,
        "angle": 90,
        "angleVariance": 180,
        "maxRadius": 70,
        "maxRadiusVariance": 8,
        "minRadius": 12,
        "rotatePerSecond": 200,
        "rotatePerSecondVariance": 30,
        "startParticleSize": 34,
        "startParticleSizeVariance": 8,
        "finishParticleSize": 14,
        "finishParticleSizeVariance": 4,
        "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 0.7, "startColorAlpha": 0.95,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.2,
        "startColorVarianceAlpha": 0.05,
        "finishColorRed": 1.0, "finishColorGreen": 0.8, "finishColorBlue": 0.2, "finishColorAlpha": 0.0,
        "blend": ADDITIVE,
        "autoRemoveOnFinish": True,
    },
    # The level's end: a golden fountain over the scene (drawn unscaled).
    "Partical_gloden.plist": {
        "textureFileName": "particle_spark.png",
        "emitterType": 0,
        "duration": 2.5,
        "maxParticles": 320,
        "emissionRate": 140,
        "particleLifespan": 1.8,
        "particleLifespanVariance": 0.5,
        "angle": 90,
        "angleVariance": 35,
        "speed": 230,
        "speedVariance": 70,
        "gravityx": 0,
        "gravityy": -200,
        "sourcePositionVariancex": 160,
        "sourcePositionVariancey": 10,
        "tangentialAcceleration": 0,
        "tangentialAccelVariance": 30,
        "startParticleSize": 16,
        "startParticleSizeVariance": 6,
        "finishParticleSize": 5,
        "finishParticleSizeVariance": 2,
        "startColorRed": 1.0, "startColorGreen": 0.84, "startColorBlue": 0.2, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.12, "startColorVarianceBlue": 0.15,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 0.6, "finishColorBlue": 0.05, "finishColorAlpha": 0.0,
        "blend": ADDITIVE,
        "autoRemoveOnFinish": True,
    },
}


def _value(v):
    if isinstance(v, bool):
        return "<true/>" if v else "<false/>"
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    if isinstance(v, float):
        return "<real>%s</real>" % repr(v)
    return "<string>%s</string>" % v.replace("&", "&amp;").replace("<", "&lt;")


def plist_text(effect):
    items = []
    for key, v in effect.items():
        if key == "blend":
            items.append(("blendFuncSource", v[0]))
            items.append(("blendFuncDestination", v[1]))
        else:
            items.append((key, v))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for key, v in sorted(items):
        lines.append("\t<key>%s</key>" % key)
        lines.append("\t" + _value(v))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def write_particles(out):
    import os
    made = []
    for name in sorted(EFFECTS):
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(plist_text(EFFECTS[name]))
        made.append(("particle", name, EFFECTS[name]["textureFileName"]))
    return made
