"""Particle systems, armatures, gun models and the sprite sheet, in the formats of docs/formats.md."""

import math
import os
from collections import OrderedDict

import numpy as np
from PIL import Image

from . import detmath, formats

ADDITIVE = (770, 1)

# Every key of the particle format, in a fixed order, with neutral values.
_PARTICLE_BASE = OrderedDict(
    [
        ("maxParticles", 40),
        ("duration", -1.0),
        ("particleLifespan", 1.0),
        ("particleLifespanVariance", 0.2),
        ("angle", 90.0),
        ("angleVariance", 180.0),
        ("speed", 60.0),
        ("speedVariance", 20.0),
        ("gravityx", 0.0),
        ("gravityy", 0.0),
        ("radialAcceleration", 0.0),
        ("radialAccelVariance", 0.0),
        ("tangentialAcceleration", 0.0),
        ("tangentialAccelVariance", 0.0),
        ("sourcePositionVariancex", 0.0),
        ("sourcePositionVariancey", 0.0),
        ("startParticleSize", 24.0),
        ("startParticleSizeVariance", 8.0),
        ("finishParticleSize", 4.0),
        ("finishParticleSizeVariance", 2.0),
        ("rotationStart", 0.0),
        ("rotationStartVariance", 0.0),
        ("rotationEnd", 0.0),
        ("rotationEndVariance", 0.0),
        ("startColorRed", 1.0),
        ("startColorGreen", 1.0),
        ("startColorBlue", 1.0),
        ("startColorAlpha", 1.0),
        ("startColorVarianceRed", 0.0),
        ("startColorVarianceGreen", 0.0),
        ("startColorVarianceBlue", 0.0),
        ("startColorVarianceAlpha", 0.0),
        ("finishColorRed", 1.0),
        ("finishColorGreen", 1.0),
        ("finishColorBlue", 1.0),
        ("finishColorAlpha", 0.0),
        ("finishColorVarianceRed", 0.0),
        ("finishColorVarianceGreen", 0.0),
        ("finishColorVarianceBlue", 0.0),
        ("finishColorVarianceAlpha", 0.0),
        ("blendFuncSource", ADDITIVE[0]),
        ("blendFuncDestination", ADDITIVE[1]),
        ("emitterType", 0),
    ]
)

# One-shot systems (created per event) have a short duration; the others run for ever.
PARTICLE_PRESETS = {
    "hit": dict(
        maxParticles=120,
        duration=0.12,
        particleLifespan=0.45,
        particleLifespanVariance=0.15,
        speed=420.0,
        speedVariance=160.0,
        gravityy=-300.0,
        startParticleSize=28.0,
        startParticleSizeVariance=10.0,
        finishParticleSize=6.0,
    ),
    "long_head": dict(
        maxParticles=30,
        particleLifespan=0.5,
        particleLifespanVariance=0.1,
        angle=270.0,
        angleVariance=25.0,
        speed=90.0,
        speedVariance=30.0,
        sourcePositionVariancex=40.0,
        startParticleSize=34.0,
        finishParticleSize=8.0,
    ),
    "glow": dict(
        maxParticles=18,
        particleLifespan=1.5,
        particleLifespanVariance=0.3,
        speed=10.0,
        speedVariance=5.0,
        sourcePositionVariancex=220.0,
        sourcePositionVariancey=24.0,
        startParticleSize=120.0,
        startParticleSizeVariance=30.0,
        finishParticleSize=170.0,
        startColorAlpha=0.35,
    ),
    "rising": dict(
        maxParticles=42,
        particleLifespan=1.4,
        particleLifespanVariance=0.3,
        angleVariance=15.0,
        speed=120.0,
        speedVariance=40.0,
        sourcePositionVariancex=160.0,
        sourcePositionVariancey=10.0,
        startParticleSize=18.0,
        finishParticleSize=2.0,
    ),
    "triangles": dict(
        maxParticles=60,
        particleLifespan=2.0,
        particleLifespanVariance=0.5,
        angle=270.0,
        angleVariance=40.0,
        speed=200.0,
        speedVariance=80.0,
        gravityy=-200.0,
        sourcePositionVariancex=360.0,
        startParticleSize=24.0,
        finishParticleSize=12.0,
        rotationStartVariance=180.0,
        rotationEnd=360.0,
        rotationEndVariance=360.0,
        startColorAlpha=0.9,
    ),
    "wide_burst": dict(
        maxParticles=120,
        duration=0.15,
        particleLifespan=0.7,
        speed=200.0,
        speedVariance=80.0,
        sourcePositionVariancex=160.0,
        sourcePositionVariancey=30.0,
        startParticleSize=26.0,
        finishParticleSize=0.0,
    ),
    "showcase": dict(
        maxParticles=24,
        particleLifespan=1.6,
        particleLifespanVariance=0.5,
        speed=20.0,
        speedVariance=10.0,
        sourcePositionVariancex=240.0,
        sourcePositionVariancey=120.0,
        startParticleSize=18.0,
        startParticleSizeVariance=8.0,
        finishParticleSize=2.0,
    ),
    "trail": dict(
        maxParticles=20,
        particleLifespan=0.4,
        particleLifespanVariance=0.1,
        angle=180.0,
        angleVariance=20.0,
        speed=30.0,
        speedVariance=10.0,
        startParticleSize=20.0,
        finishParticleSize=4.0,
    ),
    "fireworks": dict(
        maxParticles=240,
        duration=0.2,
        particleLifespan=1.2,
        particleLifespanVariance=0.3,
        speed=500.0,
        speedVariance=160.0,
        gravityy=-400.0,
        startParticleSize=30.0,
        finishParticleSize=4.0,
        startColorVarianceRed=0.4,
        startColorVarianceGreen=0.4,
        startColorVarianceBlue=0.4,
    ),
    "star_burst": dict(
        maxParticles=120,
        duration=0.1,
        particleLifespan=0.8,
        particleLifespanVariance=0.2,
        speed=240.0,
        speedVariance=80.0,
        gravityy=-200.0,
        startParticleSize=30.0,
        finishParticleSize=0.0,
    ),
    "ambient": dict(
        maxParticles=60,
        particleLifespan=3.0,
        particleLifespanVariance=1.0,
        speed=10.0,
        speedVariance=6.0,
        sourcePositionVariancex=360.0,
        sourcePositionVariancey=640.0,
        startParticleSize=14.0,
        startParticleSizeVariance=8.0,
        finishParticleSize=2.0,
        startColorAlpha=0.7,
    ),
    "ring_burst": dict(
        maxParticles=200,
        duration=0.1,
        particleLifespan=0.35,
        particleLifespanVariance=0.1,
        speed=260.0,
        speedVariance=60.0,
        startParticleSize=16.0,
        finishParticleSize=2.0,
    ),
}


def particle_plist(preset, color, texture):
    p = OrderedDict(_PARTICLE_BASE)
    p.update(PARTICLE_PRESETS[preset])
    r, g, b = (c / 255.0 for c in color)
    for prefix in ("startColor", "finishColor"):
        p[prefix + "Red"] = round(r, 4)
        p[prefix + "Green"] = round(g, 4)
        p[prefix + "Blue"] = round(b, 4)
    out = OrderedDict()
    for k, v in p.items():
        out[k] = (
            float(v)
            if k not in ("maxParticles", "blendFuncSource", "blendFuncDestination", "emitterType")
            else int(v)
        )
    out["textureFileName"] = texture
    return formats.plist(out)


# --------------------------------------------------------------------------------------------
# armatures


def _key(frame, x=0.0, y=0.0, scale=1.0, rotation=0.0, opacity=255):
    return OrderedDict(
        [
            ("frame", frame),
            ("x", x),
            ("y", y),
            ("scaleX", scale),
            ("scaleY", scale),
            ("rotation", rotation),
            ("opacity", opacity),
        ]
    )


# preset -> (duration in frames, loop, [key frames of each bone])
ARMATURE_PRESETS = {
    "word": (
        30,
        False,
        [
            [
                _key(0, scale=0.3),
                _key(6, scale=1.2),
                _key(10, scale=1.0),
                _key(24, scale=1.0),
                _key(30, scale=1.05, opacity=0),
            ]
        ],
    ),
    "star": (14, False, [[_key(0, scale=0.0), _key(8, scale=1.4), _key(14, scale=1.0)]]),
    "flash": (10, False, [[_key(0, scale=0.5), _key(4, scale=1.2), _key(10, scale=1.4, opacity=0)]]),
    "burst": (
        24,
        False,
        [[_key(0, scale=0.3), _key(12, scale=1.3, opacity=200), _key(24, scale=1.6, opacity=0)]],
    ),
    # The pointer (96 x 96, its tip near the top-left corner) hangs below and right of the point it
    # is put at, its picture's corner on the point, and nods 12 points towards it.
    "point": (40, True, [[_key(0, x=48.0, y=-48.0), _key(20, x=36.0, y=-36.0), _key(40, x=48.0, y=-48.0)]]),
    "pedestal": (60, True, [[_key(0, opacity=200), _key(30, scale=1.05), _key(60, opacity=200)]]),
    "crosshair": (
        12,
        False,
        [[_key(0), _key(4, scale=1.3), _key(12)], [_key(0), _key(4, opacity=120), _key(12)]],
    ),
}


def export_json(armature, preset, displays):
    """displays: one display picture name per bone (relative to the file's folder)."""
    duration, loop, tracks = ARMATURE_PRESETS[preset]
    if len(tracks) != len(displays):
        raise ValueError("armature %s: preset %s needs %d displays" % (armature, preset, len(tracks)))
    bones = []
    moves = []
    for i, display in enumerate(displays):
        name = "body" if i == 0 else "part%d" % i
        bones.append(
            OrderedDict(
                [
                    ("name", name),
                    ("parent", ""),
                    ("x", 0),
                    ("y", 0),
                    ("scaleX", 1),
                    ("scaleY", 1),
                    ("rotation", 0),
                    ("displays", [display]),
                ]
            )
        )
        moves.append(OrderedDict([("name", name), ("frames", tracks[i])]))
    doc = OrderedDict(
        [
            ("version", 1),
            ("armatures", [OrderedDict([("name", armature), ("bones", bones)])]),
            (
                "animations",
                [
                    OrderedDict(
                        [
                            ("armature", armature),
                            (
                                "movements",
                                [
                                    OrderedDict(
                                        [
                                            ("name", "Animation1"),
                                            ("durationFrames", duration),
                                            ("loop", loop),
                                            ("bones", moves),
                                        ]
                                    )
                                ],
                            ),
                        ]
                    )
                ],
            ),
        ]
    )
    return formats.export_json(doc)


# --------------------------------------------------------------------------------------------
# models


def model_text(model_path, texture_path, size, play, pivot=(0, 0, 0)):
    tex = os.path.relpath(texture_path, os.path.dirname(model_path)).replace(os.sep, "/")
    attaches = []
    animations = []
    if play:
        w, h = size
        attaches = [("kaihuodian2", round(w * 0.475, 3), round(h * 0.1667, 3), 0)]
        animations = [("default", 0.25)]
    return formats.model(size, tex, attaches, animations, pivot=pivot)


# The play model's placement (the game's rules): the window centre plus (pos_x x 720, pos_y x 1280),
# turned (-30, rot_y +- the aim's turn, 0) degrees, about y first, then about x.
PLAY_TILT_DEGREES = -30.0
SHORTEST_DESIGN_HEIGHT = 1280.0


def play_model_pivot(size, scale, pos_y, rot_y, floor, turn):
    """The pivot of a play model: half a unit beyond the grip end (the card's left end, which the turn
    shows at the right), and low enough that on the shortest screen the card's lowest corner stays
    `floor` points above the bottom for every aim within +-`turn` degrees of rot_y."""
    w, h = size
    px = -w / 2.0 - 0.5
    cos_x = detmath.cos(math.radians(PLAY_TILT_DEGREES))
    sin_x = detmath.sin(math.radians(PLAY_TILT_DEGREES))
    lowest = None
    for step in range(0, 81):
        ry = math.radians(rot_y - turn + 2.0 * turn * step / 80.0)
        for cx in (-w / 2.0, w / 2.0):
            # y of the corner (cx, -h/2) above the pivot's y, leaving out the pivot's own y.
            y = cos_x * (-h / 2.0) - sin_x * (-(cx - px) * detmath.sin(ry))
            lowest = y if lowest is None else min(lowest, y)
    anchor_y = SHORTEST_DESIGN_HEIGHT / 2.0 + pos_y * 1280.0
    py = (lowest - (floor - anchor_y) / scale) / cos_x
    return (px, round(py, 2), 0)


# --------------------------------------------------------------------------------------------
# sprite sheet


def pack_atlas(frames, texture_name, pad=2):
    """frames: list of (name, RGBA image). One row per frame, edges extruded into the padding so that
    stretched frames never sample a neighbour. Returns (texture image, plist text)."""
    width = max(im.width for _, im in frames) + 2 * pad
    height = sum(im.height + 2 * pad for _, im in frames)
    w2 = 1
    while w2 < width:
        w2 *= 2
    h2 = 1
    while h2 < height:
        h2 *= 2
    sheet = np.zeros((h2, w2, 4), dtype=np.uint8)
    y = 0
    entries = OrderedDict()
    for name, im in frames:
        a = np.asarray(im.convert("RGBA"))
        h, w = a.shape[:2]
        block = np.pad(a, ((pad, pad), (pad, pad), (0, 0)), mode="edge")
        sheet[y : y + h + 2 * pad, 0 : w + 2 * pad] = block
        entries[name] = OrderedDict(
            [
                ("frame", "{{%d,%d},{%d,%d}}" % (pad, y + pad, w, h)),
                ("offset", "{0,0}"),
                ("rotated", False),
                ("sourceColorRect", "{{0,0},{%d,%d}}" % (w, h)),
                ("sourceSize", "{%d,%d}" % (w, h)),
            ]
        )
        y += h + 2 * pad
    meta = OrderedDict([("format", 2), ("textureFileName", texture_name), ("size", "{%d,%d}" % (w2, h2))])
    text = formats.plist(OrderedDict([("frames", entries), ("metadata", meta)]))
    return Image.fromarray(sheet, "RGBA"), text
