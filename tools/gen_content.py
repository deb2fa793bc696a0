#!/usr/bin/env python3
"""Writes the generated content: the 43 chunk scenes, the difficulty table and the game scene.

The output is committed; running this again reproduces it byte for byte (no randomness,
sorted keys, fixed float formatting). Run from anywhere: python3 tools/gen_content.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audio_content  # noqa: E402
import icons  # noqa: E402
import scenery  # noqa: E402
import ui_content  # noqa: E402
import economy  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Each chunk is a list of pieces laid end to end from the root, which faces +z:
#   ("straight", length)
#   ("turn", degrees, radius)          positive turns right (towards +x)
#   ("hill", length, height)           a smooth rise and fall (negative height: a dip)
#   ("bank", degrees, radius, roll)    a turn whose road leans by `roll` degrees
CHUNK_SHAPES = {
    "START": [("straight", 30)],
    "END": [("straight", 44)],
    "Template": [("straight", 20), ("turn", 30, 40), ("straight", 15)],
}


def _b_shape(i):
    # The B chunks: the gentler family (straights, single bends, low hills).
    kind = i % 5
    if kind == 0:
        return [("straight", 30 + 2 * i)]
    if kind == 1:
        return [("straight", 10), ("turn", 20 + i, 50), ("straight", 10)]
    if kind == 2:
        return [("straight", 8), ("turn", -(20 + i), 50), ("straight", 12)]
    if kind == 3:
        return [("hill", 40 + i, 2.0 + 0.1 * i), ("straight", 6)]
    return [("straight", 10), ("hill", 30, -(1.0 + 0.1 * i)), ("turn", 10 + i, 60), ("straight", 5)]


def _js_shape(i):
    # The JS chunks: the livelier family (S-curves, banked turns, longer hills).
    kind = i % 5
    if kind == 0:
        return [("straight", 6), ("turn", 20 + i, 35), ("turn", -(20 + i), 35), ("straight", 6)]
    if kind == 1:
        return [("straight", 8), ("bank", 35 + i, 45, 8), ("straight", 8)]
    if kind == 2:
        return [("straight", 8), ("bank", -(35 + i), 45, 8), ("straight", 8)]
    if kind == 3:
        return [("hill", 50, 3.0 + 0.1 * i), ("turn", -15, 50), ("straight", 6)]
    return [("turn", -(12 + i), 40), ("hill", 25, -(1.5 + 0.05 * i)), ("turn", 12 + i, 40), ("straight", 4)]


for n in range(1, 21):
    CHUNK_SHAPES["B%02d" % n] = _b_shape(n)
    CHUNK_SHAPES["JS%02d" % n] = _js_shape(n)

STEP = 2.5  # world units between control points


def trace(pieces):
    """Control points (x, y, z) and per-point road roll, starting at the origin facing +z."""
    # Every chunk leaves its root straight ahead, so that joined chunks meet without a kink.
    if pieces[0][0] != "straight":
        pieces = [("straight", STEP)] + list(pieces)
    x = y = z = 0.0
    heading = 0.0  # radians, 0 = +z, positive towards +x
    points = [(0.0, 0.0, 0.0)]
    rolls = [0.0]
    for piece in pieces:
        kind = piece[0]
        if kind == "straight":
            steps = max(1, round(piece[1] / STEP))
            for _ in range(steps):
                x += math.sin(heading) * piece[1] / steps
                z += math.cos(heading) * piece[1] / steps
                points.append((x, y, z))
                rolls.append(0.0)
        elif kind in ("turn", "bank"):
            # A banked turn climbs as it turns (the road keeps no roll of its own), so it
            # reads differently from a flat one of the same sweep.
            degrees, radius = piece[1], piece[2]
            roll = piece[3] if kind == "bank" else 0.0
            climb = 0.08 * roll
            arc = abs(math.radians(degrees)) * radius
            steps = max(2, round(arc / STEP))
            for s in range(steps):
                heading += math.radians(degrees) / steps
                x += math.sin(heading) * arc / steps
                z += math.cos(heading) * arc / steps
                lift = climb * math.sin(math.pi * (s + 1) / steps)
                points.append((x, y + lift, z))
                # The lean eases in and out over the turn.
                rolls.append(roll * math.sin(math.pi * (s + 1) / steps) * (1 if degrees > 0 else -1))
        elif kind == "hill":
            length, height = piece[1], piece[2]
            steps = max(2, round(length / STEP))
            for s in range(steps):
                x += math.sin(heading) * length / steps
                z += math.cos(heading) * length / steps
                t = (s + 1) / steps
                points.append((x, height * 0.5 * (1 - math.cos(2 * math.pi * t)), z))
                rolls.append(0.0)
            y = 0.0
        else:
            raise ValueError(kind)
    return points, rolls


def rounded(v, digits=4):
    r = round(v, digits)
    return 0.0 if r == 0 else r


def polyline_length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def chunk_scene(name):
    points, _ = trace(CHUNK_SHAPES[name])
    length = polyline_length(points)
    if not 30 <= length <= 80:
        raise ValueError("chunk %s is %.1f units long; chunks are 30 to 80" % (name, length))
    end = points[-1]
    spline_ref = "#%s/Path:TrackSpline" % name
    children = [
        {"name": "Path", "components": [{"type": "TrackSpline", "points": [[rounded(c) for c in p] for p in points]}]},
        {
            "name": "Floor",
            "components": [
                {
                    "type": "VolumeMeshBuilder",
                    "spline": spline_ref,
                    "width": 4.0,
                    "laneCount": 2,
                    "edgeWidth": 0.4,
                    "edgeHeight": 0.15,
                    "sampleSpacing": 0.5,
                    "materials": ["Materials/RoadLane", "Materials/RoadLaneAlt", "Materials/Kerb"],
                },
                {"type": "MeshRenderer", "mesh": ""},
                # Thrown rag-dolls land on the road.
                {"type": "MeshCollider"},
                {"type": "RecolourFloor"},
            ],
        },
    ]
    if name == "END":
        children.extend(end_extras())
    children.extend(scenery.chunk_scenery(name, points, FINISH_LINE_Z))
    if name != "START":
        # Followers arriving at the previous chunk's end continue onto this spline from here.
        children.append(
            {"name": "Connection", "components": [{"type": "SplineConnection", "points": [{"spline": spline_ref, "point": 0}]}]}
        )
    root = {
        "name": name,
        "components": [
            {
                "type": "Chunk",
                "m_endPoint": [rounded(c) for c in end],
                "m_helperLinesOffset": [5.0, 0.0, 0.0],
                "m_drawGizmos": False,
            },
            {"type": "ChunkSpline"},
        ],
        "children": children,
    }
    return {"objects": [root]}


def difficulty_table():
    levels = []
    for i in range(40):
        t = i / 39
        player = round(10.0 + 4.0 * t, 2)  # a gentle rise over the table
        ai = round(player * (0.62 + 0.16 * t), 2)  # opponents close in as levels go by
        gap_min = round(22.0 - 12.0 * t, 2)
        gap_max = round(34.0 - 16.0 * t, 2)
        count = 3 if i < 10 else (4 if i < 25 else 5)
        chunks = ["DIFFICULTY_EASY"] * count
        if i >= 12 and i % 6 == 0:
            chunks[count // 2] = "DIFFICULTY_EASY_MEDIUM"
        levels.append(
            {
                "m_chunkDifficulties": chunks,
                "m_playerSpeed": player,
                "m_aiSpeed": ai,
                "m_obstacleRangeMin": gap_min,
                "m_obstacleRangeMax": gap_max,
            }
        )
    return {"Levels": levels}


def game_scene():
    return {
        "objects": [
            {
                "name": "ScenarioManager",
                "components": [
                    {
                        "type": "ScenarioManager",
                        "m_loader": "OVERRIDE_DIFFICULTY",
                        "m_difficultyOverride": "Tables/ScenarioDifficulty",
                        "m_assureEveryChunk": False,
                        "m_loopedLevelbuffer": -1,
                    }
                ],
            },
            {"name": "GameProgressManager", "components": [{"type": "GameProgressManager"}]},
            scenery.palette_manager(),
            {
                # Rag-doll parts pass through the runners' probe bodies (their own included),
                # so a released rag-doll is not flung out of its own body capsule.
                "name": "PhysicsSettings",
                "components": [{"type": "PhysicsSettings",
                                "ignoreLayerPairs": [[RAGDOLL_LAYER, 1], [RAGDOLL_LAYER, 9], [RAGDOLL_LAYER, 10]]}],
            },
            {
                "name": "Canvas",
                "components": [
                    {"type": "Canvas"},
                    {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5},
                ],
            },
            {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
            {
                "name": "GameManager",
                "components": [
                    {
                        "type": "GameManager",
                        "m_canvas": "#Canvas:Canvas",
                        "m_bolvo": "Prefabs/Runner",
                        "m_obstsacle": "Prefabs/Obstacle",
                        "m_cameraController": "Prefabs/CameraRig",
                    }
                ],
            },
        ]
    }


OPPONENT_COLOURS = ["#E8463C", "#3C8CE8", "#F2B33D", "#9B59D0", "#2EBF8F", "#F07FB0"]


def materials():
    out = {
        "Player": {"color": "#FFFFFF", "gloss": 0.4},
        "Crown": {"color": "#FFD23F", "gloss": 0.9},
        "RoadLane": {"color": "#5B6573", "gloss": 0.1},
        "RoadLaneAlt": {"color": "#66707E", "gloss": 0.1},
        "Kerb": {"color": "#F4F4F4", "gloss": 0.2},
        "Obstacle": {"color": "#FF6A00", "gloss": 0.5},
        "Skin": {"color": "#F1C27D", "gloss": 0.3},
        "Shorts": {"color": "#2D3142", "gloss": 0.2},
        "Cannon": {"color": "#3A3F58", "gloss": 0.6},
    }
    for i, colour in enumerate(OPPONENT_COLOURS):
        out["Opponent%d" % (i + 1)] = {"color": colour, "gloss": 0.4}
    return out


def fonts():
    base = {"file": "Fonts/DejaVuSans-Bold.ttf", "pixelSize": 48.0, "outline": "#000000"}
    # Element 1 is never shown (first place wears the crown) but the table keeps its slot.
    ui = {"file": "Fonts/DejaVuSans-Bold.ttf", "pixelSize": 64.0, "color": "#FFFFFF"}
    return {
        "Place": dict(base, color="#FFFFFF"),
        "PlaceGold": dict(base, color="#FFD23F"),
        "PlaceSilver": dict(base, color="#D9DEE6"),
        "PlaceBronze": dict(base, color="#D98C4A"),
        "UI": dict(ui, outline="#1B2140", outlineWidth=0.06),
        "UIPlain": dict(ui, outline="#00000000", outlineWidth=0.0),
    }


RAGDOLL_LAYER = 8  # rag-doll parts: they meet the floor and obstacles, never the body probes


def mesh_node(name, kind, material, position, scale=None, active=True, layer=None, extra=None, children=None):
    node = {"name": name, "transform": {"position": position}, "components": []}
    if kind:
        node["components"].append({"type": "MeshRenderer", "mesh": kind, "materials": [material]})
    if scale:
        node["transform"]["scale"] = scale
    if not active:
        node["active"] = False
    if layer is not None:
        node["layer"] = layer
    node["components"].extend(extra or [])
    if children:
        node["children"] = children
    return node


def ragdoll_part(name, kind, material, position, scale, mass, collider, joint_to=None, anchor=None):
    extra = [collider, {"type": "RigidBody", "mass": mass, "isKinematic": True, "drag": 0.2, "angularDrag": 0.4}]
    position = lower(position)
    if joint_to:
        extra.append({"type": "RagdollJoint", "connectedBody": "#Body/%s:RigidBody" % joint_to, "anchor": anchor,
                      "swingLimit": 45.0, "twistLimit": 25.0})
    return mesh_node(name, kind, material, position, scale, layer=RAGDOLL_LAYER, extra=extra)


def capsule(radius, height):
    return {"type": "CapsuleCollider", "radius": radius, "height": height}


# The body's origin stands at chest height, so the probes it sends ahead and sideways meet
# obstacles and other bodies squarely; everything on the body hangs relative to it.
BODY_HEIGHT = 1.0


def lower(position):
    return [position[0], round(position[1] - BODY_HEIGHT, 4), position[2]]


# Limbs at rest (centres above the ground) and their half lengths: the capsule mesh is two
# units tall, so its y scale is the half length. The run swings them about their top ends.
ARM_L, ARM_R, ARM_HALF = [-0.36, 1.3, 0], [0.36, 1.3, 0], 0.32
LEG_L, LEG_R, LEG_HALF = [-0.13, 0.45, 0], [0.13, 0.45, 0], 0.45


def crown_parts():
    """A gold band with five points round it, worn by the leader."""
    parts = [mesh_node("Band", "cylinder", "Materials/Crown", [0, 0, 0], [0.44, 0.06, 0.44])]
    for i in range(5):
        angle = 72 * i
        a = math.radians(angle)
        point = mesh_node("Point%d" % (i + 1), "cube", "Materials/Crown",
                          [round(0.19 * math.sin(a), 4), 0.09, round(0.19 * math.cos(a), 4)], [0.12, 0.12, 0.04])
        point["transform"]["rotation"] = [0, angle, 45]
        parts.append(point)
    return parts


def runner_template():
    parts = [
        ragdoll_part("Hips", "capsule", "Materials/Shorts", [0, 0.95, 0], [0.5, 0.35, 0.4], 8.0, capsule(0.22, 0.5)),
        ragdoll_part("Spine", "capsule", "Materials/Player", [0, 1.35, 0], [0.6, 0.45, 0.45], 10.0, capsule(0.24, 0.7),
                     "Hips", [0, -0.3, 0]),
        ragdoll_part("Head", "sphere", "Materials/Skin", [0, 1.9, 0], [0.42, 0.42, 0.42], 4.0,
                     {"type": "SphereCollider", "radius": 0.21}, "Spine", [0, -0.25, 0]),
        ragdoll_part("ArmL", "capsule", "Materials/Skin", ARM_L, [0.16, ARM_HALF, 0.16], 2.0, capsule(0.08, 0.62),
                     "Spine", [0, 0.28, 0]),
        ragdoll_part("ArmR", "capsule", "Materials/Skin", ARM_R, [0.16, ARM_HALF, 0.16], 2.0, capsule(0.08, 0.62),
                     "Spine", [0, 0.28, 0]),
        ragdoll_part("LegL", "capsule", "Materials/Skin", LEG_L, [0.2, LEG_HALF, 0.2], 4.0, capsule(0.1, 0.9),
                     "Hips", [0, 0.45, 0]),
        ragdoll_part("LegR", "capsule", "Materials/Skin", LEG_R, [0.2, LEG_HALF, 0.2], 4.0, capsule(0.1, 0.9),
                     "Hips", [0, 0.45, 0]),
    ]
    markers = [
        mesh_node("Crown", None, None, lower([0, 2.18, 0]), active=False, children=crown_parts()),
        {
            "name": "PlaceLabel",
            "transform": {"position": lower([0, 2.7, 0])},
            "components": [{"type": "TextMesh", "text": "", "font": "Fonts/Place", "size": 0.6}],
        },
    ]
    body = {
        "name": "Body",
        "components": [
            {"type": "Animator", "controller": "Animations/Runner", "defaultState": "Idle"},
            # What the runners' probes find: the body's own layer says whose it is.
            {"type": "CapsuleCollider", "radius": 0.35, "height": 1.9, "center": lower([0, 0.95, 0])},
        ],
        "children": parts + markers,
    }
    ragdoll = ["#Body/%s:RigidBody" % p["name"] for p in parts]
    return {
        "name": "Runner",
        "components": [
            {
                "type": "Runner",
                "m_floppyBoy": "#Body",
                "m_leftLane": "#LeftLane",
                "m_rightLane": "#RightLane",
                "m_ragdollRBs": ragdoll,
                "m_spineRB": "#Body/Spine:RigidBody",
                "m_mesh": "#Body/Spine:MeshRenderer",
                "m_curve": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
                "m_playerColour": "Materials/Player",
                "m_AIColours": ["Materials/Opponent%d" % (i + 1) for i in range(len(OPPONENT_COLOURS))],
                "m_crown": "#Body/Crown",
                "m_positionText3D": "#Body/PlaceLabel:TextMesh",
                "m_positionTextAssets": ["Fonts/Place", "Fonts/PlaceGold", "Fonts/PlaceSilver", "Fonts/PlaceBronze"],
                "m_FTUECheck": "#FTUECheck",
            },
            {"type": "SplineFollower", "speed": 0, "followConnections": True, "applyRotation": True},
        ],
        "children": [
            body,
            {"name": "LeftLane", "transform": {"position": [-1.0, BODY_HEIGHT, 0]}},
            {"name": "RightLane", "transform": {"position": [1.0, BODY_HEIGHT, 0]}},
            {
                # Ahead of the body over both lanes: the tutorial hears of the first obstacle and
                # the first opponent while there is still room to react.
                "name": "FTUECheck",
                "transform": {"position": [0, 1.0, 6.0]},
                "components": [
                    {"type": "FTUECheck"},
                    {"type": "BoxCollider", "isTrigger": True, "size": [3.6, 2.0, 6.0]},
                    {"type": "RigidBody", "isKinematic": True, "useGravity": False},
                ],
            },
        ],
    }


def obstacle_template():
    return {
        "name": "Obstacle",
        "components": [
            {"type": "Obstacle", "m_obstacle": "#Body", "m_leftLane": "#LeftLane", "m_rightLane": "#RightLane",
             "m_capsule": "#Body:CapsuleCollider"},
            {"type": "SplineFollower", "speed": 0, "followConnections": False},
        ],
        "children": [
            {
                "name": "Body",
                "layer": 11,
                "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.2, "center": [0, 0.6, 0]}],
                "children": [mesh_node("Cone", "cylinder", "Materials/Obstacle", [0, 0.6, 0], [0.8, 0.6, 0.8])],
            },
            {"name": "LeftLane", "transform": {"position": [-1.0, 0, 0]}},
            {"name": "RightLane", "transform": {"position": [1.0, 0, 0]}},
        ],
    }


def camera_rig_template():
    return {
        "name": "CameraRig",
        "components": [
            {"type": "CameraController", "m_mainCam": "#Camera:Camera", "m_armLength": 14.0,
             "m_cameraPosition": [0, 2.0, 1.0], "m_cameraRotation": [22, 0, 0], "m_slowmoTimeScale": 0.3},
            # The rig changes chunk itself, so its follower stops at each spline's end.
            {"type": "SplineFollower", "speed": 0, "followConnections": False, "applyRotation": True},
            {"type": "Animator", "controller": "Animations/CameraRig"},
        ],
        "children": [
            {
                "name": "Camera",
                "transform": {"rotation": [22, 0, 0]},
                "components": [{"type": "Camera", "fieldOfView": 50.0}, {"type": "CameraAutoFit"},
                               {"type": "CameraShake"}],
            }
        ],
    }


FINISH_LINE_Z = 12.0


def end_extras():
    def cannon(name, x):
        return {
            "name": name,
            "transform": {"position": [x, 0.4, FINISH_LINE_Z]},
            "components": [
                {"type": "MeshRenderer", "mesh": "cylinder", "materials": ["Materials/Cannon"]},
                {"type": "FloatingCannon", "m_confetti": "#END/%s/Confetti:ParticleSystem" % name, "speed": 1.0,
                 "scale": 0.1},
            ],
            "children": [{"name": "Confetti", "transform": {"position": [0, 0.8, 0]},
                          "components": [{"type": "ParticleSystem", "burstCount": 90}]}],
        }

    return [
        {
            "name": "FinishLine",
            "transform": {"position": [0, 0, FINISH_LINE_Z]},
            "components": [
                {"type": "FinishLine"},
                {"type": "BoxCollider", "isTrigger": True, "size": [6.0, 3.0, 0.6], "center": [0, 1.5, 0]},
            ],
            "children": [mesh_node("Banner", "cube", "Materials/Kerb", [0, 3.2, 0], [5.6, 0.5, 0.1])],
        },
        cannon("CannonLeft", -3.2),
        cannon("CannonRight", 3.2),
    ]


# ---- screens ------------------------------------------------------------------------------
# Layout rules: everything is placed by anchors (fractions of the screen), so a screen keeps
# its shape on any window; sprites keep their pixel aspect with a fixed size at an anchor
# point. Top left stays free on the gameplay screen (a timer) and top right on the start screen
# (settings); a screen function takes `extra_children` so other widgets can be added.

FONT_UI = "Fonts/UI"  # white-on-navy outlined: titles and the HUD
FONT_PLAIN = "Fonts/UIPlain"  # no outline: text on panels

NAVY = "#1B2140"
NAVY_GLASS = "#1B2140E6"
NIGHT = "#0B1030"
GOLD = "#FFD23F"
ORANGE = "#FF8C1A"
ORANGE_DARK = "#B85A00"
GREEN = "#2EBF8F"
GREEN_DARK = "#1C7F5E"
RED = "#FF5A4E"
SOFT_WHITE = "#FFFFFFD9"


def rect(anchor_min, anchor_max, pivot=(0.5, 0.5), position=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "sizeDelta": list(size)}


FULL = rect((0, 0), (1, 1))


def stretch(x0, y0, x1, y1):
    """A rectangle spanning these fractions of its parent."""
    return rect((x0, y0), (x1, y1))


def node(name, components, children=None, active=True):
    out = {"name": name, "components": components}
    if children:
        out["children"] = children
    if not active:
        out["active"] = False
    return out


def text_component(text, font_size, color, alignment="MiddleCenter", font=FONT_UI):
    return {"type": "Text", "text": text, "font": font, "fontSize": font_size, "alignment": alignment, "color": color}


def text_node(name, text, anchor, position, size, font_size, color="#FFFFFF", alignment="MiddleCenter", active=True,
              font=FONT_UI):
    """A label of a fixed size at an anchor point."""
    return node(name, [rect(anchor, anchor, (0.5, 0.5), position, size),
                       text_component(text, font_size, color, alignment, font)], active=active)


def label(name, text, area, font_size, color="#FFFFFF", alignment="MiddleCenter", font=FONT_UI, active=True):
    """A label spanning `area` (x0, y0, x1, y1 fractions of its parent)."""
    return node(name, [stretch(*area), text_component(text, font_size, color, alignment, font)], active=active)


def panel(name, area, colour=NAVY_GLASS, radius=48, children=None):
    return node(name, [stretch(*area), {"type": "Image", "color": colour, "cornerRadius": radius,
                                        "raycastTarget": False}], children)


def sprite_node(name, sprite, anchor, size, position=(0, 0), colour="#FFFFFF", pivot=(0.5, 0.5), active=True):
    return node(name, [rect(anchor, anchor, pivot, position, size),
                       {"type": "Image", "sprite": sprite, "color": colour, "raycastTarget": False}], active=active)


def button_node(name, text, operation, position=(0, 0), colour=ORANGE, size=(640, 180), area=None, shade=None,
                icon=None, icon_side="left"):
    """A pill button that looks pushed in while pressed: a darker base under a raised face.

    Placed by `area` (fractions) when given, else at the screen centre + `position` with `size`."""
    where = stretch(*area) if area else rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), position, size)
    shade = shade or {ORANGE: ORANGE_DARK, GREEN: GREEN_DARK}.get(colour, NAVY)
    text_area = (0.08, 0.1, 0.92, 0.92)
    face_children = []
    if icon:
        # The icon takes a square at one end of the face; the label centres in what is left.
        if icon_side == "left":
            face_children.append(node("Icon", [rect((0.06, 0.5), (0.06, 0.5), (0, 0.5), (0, 0), (110, 110)),
                                               {"type": "Image", "sprite": icon, "raycastTarget": False}]))
            text_area = (0.2, 0.1, 0.94, 0.92)
        else:
            face_children.append(node("Icon", [rect((0.94, 0.5), (0.94, 0.5), (1, 0.5), (0, 0), (110, 110)),
                                               {"type": "Image", "sprite": icon, "raycastTarget": False}]))
            text_area = (0.06, 0.1, 0.8, 0.92)
    face_children.append(label("Label", text, text_area, 84, NAVY, font=FONT_PLAIN))
    return node(name, [where, {"type": "Image", "color": shade, "cornerRadius": 90},
                       {"type": "Button", "onClick": [{"target": "#", "operation": operation}]}],
                [node("Face", [stretch(0, 0.09, 1, 1), {"type": "Image", "color": colour, "cornerRadius": 90}],
                      face_children)])


def backdrop(name, colour, active=True, sprite=None, area=(0, 0, 1, 1)):
    image = {"type": "Image", "color": colour, "raycastTarget": False}
    if sprite:
        image["sprite"] = sprite
    return node(name, [stretch(*area), image], active=active)


def screen(name, screen_id, fields, children, extra=None, extra_children=None):
    component = {"type": name, "m_screenID": screen_id}
    component.update(fields)
    return {"name": name, "components": [FULL, component] + (extra or []),
            "children": children + (extra_children or [])}


def tap_gesture(anchor, position=(0, 0)):
    """A hand whose fingertip rests on `anchor` + `position`, with a ripple ring around it."""
    # The fingertip sits at (104, 52) of the 256-pixel hand sprite, top down.
    return [sprite_node("Ring", "ring", anchor, (160, 160), position, "#FFFFFFCC"),
            sprite_node("Hand", "hand", anchor, (230, 230), position, pivot=(104 / 256, 1 - 52 / 256))]


def start_screen(extra_children=None):
    return screen("StartScreen", "START_SCREEN", {"m_levelNumber": "#LevelNumber:Text"}, [
        # The level's scene, dimmed: the screen's gold and orange words stay the brightest
        # things on it whatever colours the level's palette gives the road.
        backdrop("Dim", NIGHT + "66"),
        backdrop("TopShade", NIGHT + "F0", sprite="fade", area=(0, 0.40, 1, 1)),
        backdrop("BottomShade", NIGHT + "C0", sprite="fade_up", area=(0, 0, 1, 0.34)),
        # A dark band keeps the title clear of whatever scenery stands behind it.
        panel("TitleBand", (0.03, 0.765, 0.97, 0.895), NIGHT + "E6", radius=60),
        label("Title", "LANE RUSH", (0.05, 0.77, 0.95, 0.89), 200, GOLD),
        label("Tagline", "ONE TAP. TWO LANES.", (0.1, 0.725, 0.9, 0.77), 56, SOFT_WHITE),
        panel("LevelBadge", (0.29, 0.625, 0.71, 0.695), radius=64),
        label("LevelNumber", "Level 1", (0.31, 0.63, 0.69, 0.69), 84, "#FFFFFF", font=FONT_PLAIN),
        button_node("StartButton", "TAP TO START", "StartScreen.StartGame", area=(0.13, 0.13, 0.87, 0.215)),
        audio_content.gear_button(),
    ], [{"type": "UIAnimator", "controller": "Animations/StartScreen"}], extra_children)


PROMPTS = [
    # (child, text, what stands left of the tap, what stands right)
    ("ChangeLanes", "TAP TO CHANGE LANE", "arrow_left", "arrow_right"),
    ("AvoidObstacle", "AN OBSTACLE! TAP TO DODGE IT", "cone", "arrow_right"),
    ("BumpAI", "SWITCH INTO A RUNNER TO KNOCK THEM OUT", "burst", "arrow_right"),
]


def tutorial_prompt(name, line, left, right):
    tap = (0.5, 0.5)
    return node(name, [FULL], [
        sprite_node("Left", left, tap, (170, 170), (-250, 40)),
        sprite_node("Right", right, tap, (150, 150), (250, 40)),
    ] + tap_gesture(tap, (0, 40)) + [
        panel("Card", (0.07, 0.17, 0.93, 0.37), radius=56),
        panel("Stripe", (0.07, 0.355, 0.93, 0.37), GOLD, radius=8),
        scenery.typewriter(label("Line", line, (0.11, 0.19, 0.89, 0.345), 66, "#FFFFFF", font=FONT_PLAIN)),
    ], active=False)


def game_screen(extra_children=None):
    ftue = {
        "name": "FTUE",
        "active": False,
        "components": [FULL, {"type": "FTUEController"},
                       {"type": "UIAnimator", "controller": "Animations/Tutorial"}],
        "children": [backdrop("Shade", NIGHT + "99")] + [tutorial_prompt(*p) for p in PROMPTS],
    }
    countdown = {
        "name": "Countdown",
        "components": [FULL, {"type": "RaceCountdown"}, {"type": "UIAnimator", "controller": "Animations/Countdown"}],
        "children": [label(n, t, (0.1, 0.5, 0.9, 0.68), 330, c, active=False)
                     for n, t, c in (("Three", "3", GOLD), ("Two", "2", GOLD), ("One", "1", GOLD),
                                     ("Go", "GO!", "#7CFC9A"))],
    }
    return screen("GameScreen", "GAMEPLAY_SCREEN", {"m_position": "#Position:Text", "m_levelNumber": "#LevelNumber:Text",
                                                    "m_FTUE": "#FTUE:FTUEController"}, [
        panel("LevelBadge", (0.36, 0.93, 0.64, 0.975), radius=44),
        label("LevelNumber", "Level 1", (0.375, 0.933, 0.625, 0.972), 56, "#FFFFFF", font=FONT_PLAIN),
        panel("PlaceBadge", (0.66, 0.925, 0.965, 0.98), radius=50),
        label("Position", "Place: 1st", (0.675, 0.929, 0.95, 0.976), 64, GOLD, font=FONT_PLAIN),
        countdown,
        ftue,
    ], extra_children=extra_children)


def result_card(title, title_colour, line, top, title_size=150):
    return [
        panel("Card", (0.07, top - 0.25, 0.93, top), radius=64),
        label("Title", title, (0.1, top - 0.13, 0.9, top - 0.025), title_size, title_colour),
        label("Line", line, (0.12, top - 0.22, 0.88, top - 0.145), 60, SOFT_WHITE, font=FONT_PLAIN),
    ]


def race_game_screen():
    """The gameplay screen as shipped: the race timer badge at the top left."""
    return game_screen(extra_children=[scenery.race_timer(panel, label, FONT_PLAIN)])


def game_over_screen(extra_children=None):
    return screen("GameOverScreen", "RESULT_SCREEN", {"m_retryButton": "#RetryButton:Button"}, [
        backdrop("Shade", "#1A0710A8"),
    ] + result_card("CRASHED!", RED, "Switch lanes before you hit an obstacle", 0.66) + [
        sprite_node("Icon", "cone", (0.5, 0.66), (230, 230), (0, 40)),
        button_node("RetryButton", "RETRY", "GameOverScreen.ResetGame", area=(0.18, 0.24, 0.82, 0.325)),
        backdrop("Fade", "#000000FF", active=False),
    ] + (extra_children or []), [{"type": "UIAnimator", "controller": "Animations/GameOver"}])


def level_complete_screen(extra_children=None):
    return screen("LevelCompleteScreen", "RESULT_SCREEN", {}, [
        backdrop("Shade", NIGHT + "90"),
        sprite_node("Glow", "glow", (0.5, 0.7), (900, 900), colour="#FFD23F90"),
    ] + result_card("LEVEL COMPLETE!", GOLD, "Great run!", 0.62, 100) + [
        sprite_node("StarLeft", "star", (0.5, 0.62), (120, 120), (-190, 10)),
        sprite_node("StarRight", "star", (0.5, 0.62), (120, 120), (190, 10)),
        sprite_node("Crown", "crown", (0.5, 0.62), (380, 261), (0, 120)),
        button_node("NextButton", "NEXT", "LevelCompleteScreen.FadeOut", colour=GREEN, area=(0.18, 0.22, 0.82, 0.305)),
        backdrop("Fade", "#000000FF", active=False),
    ] + (extra_children or []), [{"type": "UIAnimator", "controller": "Animations/LevelComplete"}])


def level_select_screen():
    return screen("LevelSelectScreen", "NONE", {}, [backdrop("Shade", NIGHT + "C0"),
                                                    label("Title", "LEVELS", (0.1, 0.8, 0.9, 0.9), 120, GOLD)])


# ---- animations ---------------------------------------------------------------------------

def keys(*pairs):
    return {"keys": [list(p) for p in pairs]}


def flat_keys(times_values):
    return {"keys": [[t, v, 0, 0] for t, v in times_values]}


def show(path, start, end, length):
    """An active track: on from `start` to `end` (seconds) in a state of `length`."""
    points = [[0, 1 if start <= 0 < end else 0]]
    for t in (start, end):
        if 0 < t < length:
            points.append([t, 1 if t == start else 0])
    points.append([length, 1 if start <= length < end else 0])
    # Steps: an active track switches at each key, so flat tangents are enough.
    return {"path": path, "property": "active", "curve": {"keys": [[t, v, 0, 0] for t, v in points]}}


def limb_swing(path, rest, half_length, amplitude, length, phase=1, samples=8):
    """A limb swinging about its top end (hip or shoulder) rather than its middle: the rotation
    about x and the matching path of the limb's centre, as smooth periodic curves."""
    omega = 2 * math.pi / length
    pivot_y = rest[1] + half_length
    rot, ys, zs = [], [], []
    for i in range(samples + 1):
        t = length * i / samples
        theta = math.radians(amplitude * phase) * math.cos(omega * t)
        dtheta = -math.radians(amplitude * phase) * omega * math.sin(omega * t)
        deg = math.degrees(theta)
        ddeg = math.degrees(dtheta)
        y = pivot_y - half_length * math.cos(theta)
        z = -half_length * math.sin(theta)
        dy = half_length * math.sin(theta) * dtheta
        dz = -half_length * math.cos(theta) * dtheta
        r = lambda v: round(v, 5)
        rot.append([r(t), r(deg), r(ddeg), r(ddeg)])
        ys.append([r(t), r(y), r(dy), r(dy)])
        zs.append([r(t), r(z), r(dz), r(dz)])
    return [{"path": path, "property": "localRotation", "x": {"keys": rot}},
            {"path": path, "property": "localPosition", "x": flat_keys([(0, rest[0]), (length, rest[0])]),
             "y": {"keys": ys}, "z": {"keys": zs}}]


def runner_controller():
    base_states = [
        {"name": "Idle", "length": 1.2, "loop": True,
         "tracks": [{"path": "Spine", "property": "localPosition",
                     "y": flat_keys([(0, 0.35), (0.6, 0.38), (1.2, 0.35)])}]},
        {"name": "Ready", "length": 0.8, "loop": True,
         "tracks": [{"path": "Hips", "property": "localPosition", "y": flat_keys([(0, -0.1), (0.4, -0.14), (0.8, -0.1)])}]},
        {"name": "Runlegs", "length": 0.5, "loop": True,
         "tracks": limb_swing("LegL", lower(LEG_L), LEG_HALF, 35, 0.5) + limb_swing("LegR", lower(LEG_R), LEG_HALF, 35, 0.5, -1)},
        {"name": "DodgeLeft", "length": 0.2, "loop": False,
         "tracks": [{"path": "Spine", "property": "localRotation", "z": flat_keys([(0, 0), (0.1, 14), (0.2, 0)])}]},
        {"name": "DodgeRight", "length": 0.2, "loop": False,
         "tracks": [{"path": "Spine", "property": "localRotation", "z": flat_keys([(0, 0), (0.1, -14), (0.2, 0)])}]},
    ]
    arm_states = [
        {"name": "RunArms", "length": 0.5, "loop": True,
         "tracks": limb_swing("ArmL", lower(ARM_L), ARM_HALF, 40, 0.5, -1) + limb_swing("ArmR", lower(ARM_R), ARM_HALF, 40, 0.5)},
        {"name": "ShoveLeft", "length": 0.25, "loop": False,
         "tracks": [{"path": "ArmL", "property": "localRotation", "z": flat_keys([(0, 0), (0.1, -80), (0.25, 0)])}]},
        {"name": "ShoveRight", "length": 0.25, "loop": False,
         "tracks": [{"path": "ArmR", "property": "localRotation", "z": flat_keys([(0, 0), (0.1, 80), (0.25, 0)])}]},
    ]
    return {"layers": [
        {"name": "Base", "defaultState": "Idle", "states": base_states, "transitions": [
            {"from": "Idle", "to": "Ready", "bool": "TapToStart", "value": True},
            {"from": "*", "to": "DodgeLeft", "trigger": "dodgeLeft"},
            {"from": "*", "to": "DodgeRight", "trigger": "dodgeRight"},
            {"from": "DodgeLeft", "to": "Runlegs", "exitTime": 1.0},
            {"from": "DodgeRight", "to": "Runlegs", "exitTime": 1.0}]},
        {"name": "Arms", "defaultState": "", "states": arm_states, "transitions": [
            {"from": "*", "to": "ShoveLeft", "trigger": "shoveLeft"},
            {"from": "*", "to": "ShoveRight", "trigger": "shoveRight"},
            {"from": "ShoveLeft", "to": "RunArms", "exitTime": 1.0},
            {"from": "ShoveRight", "to": "RunArms", "exitTime": 1.0}]},
    ]}


def camera_rig_controller():
    # From the chase view behind the rig to the side of the finish line; the time scale comes
    # back at the end, once the runners are over the line.
    chase = (0.0, 7.2445, -11.9806)
    side = (6.5, 1.8, FINISH_LINE_Z + 1.0)
    ease = lambda a, b: {"keys": [[0, a, 0, 0], [1.0, b, 0, 0], [2.4, b, 0, 0]]}
    return {"layers": [{"name": "Base", "defaultState": "", "states": [
        {"name": "TransitionToPhotoFinish", "length": 2.4, "loop": False,
         "tracks": [{"path": "Camera", "property": "localPosition", "x": ease(chase[0], side[0]),
                     "y": ease(chase[1], side[1]), "z": ease(chase[2], side[2])},
                    {"path": "Camera", "property": "localRotation", "x": ease(22, 6), "y": ease(0, -90)}],
         "events": [{"time": 2.4, "operation": "CameraController.ResetTimeScale"}]}], "transitions": []}]}


def pop(path, at, length, grow=1.35, settle=0.22):
    """A scale track: `path` appears big at `at` seconds and settles to its size."""
    keys_ = [(0, grow)] + ([(at, grow)] if at > 0 else []) + [(at + settle, 1.0), (length, 1.0)]
    curve = flat_keys(keys_)
    return {"path": path, "property": "localScale", "x": curve, "y": curve}


def countdown_controller():
    return {"layers": [{"name": "Base", "defaultState": "Countdown", "states": [
        {"name": "Countdown", "length": 3.0, "loop": False,
         "tracks": [show("Three", 0, 0.8, 3.0), show("Two", 0.8, 1.6, 3.0), show("One", 1.6, 2.4, 3.0),
                    show("Go", 2.4, 3.0, 3.0), pop("Three", 0, 3.0), pop("Two", 0.8, 3.0), pop("One", 1.6, 3.0),
                    pop("Go", 2.4, 3.0, 1.45, 0.3)],
         "events": [{"time": 2.4, "operation": "RaceCountdown.CountdownFinished"}]}], "transitions": []}]}


def tap_tracks(prefix, length=1.0):
    """The hand presses down and lifts; the ring ripples out as it lifts."""
    hand = {"path": prefix + "Hand", "property": "localPosition",
            "y": flat_keys([(0, 0), (0.25, -26), (0.45, 0), (length, 0)])}
    ring = flat_keys([(0, 0.5), (0.25, 0.5), (0.7, 1.25), (length, 1.25)])
    return [hand, {"path": prefix + "Ring", "property": "localScale", "x": ring, "y": ring}]


def tutorial_controller():
    def prompt(state, child):
        others = [c for c, _, _, _ in PROMPTS if c != child]
        return {"name": state, "length": 1.0, "loop": True,
                "tracks": [show(child, 0, 2, 1.0)] + [show(o, 5, 6, 1.0) for o in others]
                + tap_tracks(child + "/")}

    return {"layers": [{"name": "Base", "defaultState": "", "states": [
        prompt("FTUE01", "ChangeLanes"), prompt("FTUE02", "AvoidObstacle"), prompt("FTUE03", "BumpAI")],
        "transitions": []}]}


def start_screen_controller():
    return {"layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1.2, "loop": True,
         "tracks": [{"path": "StartButton", "property": "localScale", "x": flat_keys([(0, 1), (0.6, 1.04), (1.2, 1)]),
             "y": flat_keys([(0, 1), (0.6, 1.04), (1.2, 1)])}]}], "transitions": []}]}


def fade_controller(name):
    # Black at once, then gone: the screen fades in from black.
    return {"layers": [{"name": "Base", "defaultState": "", "states": [
        {"name": name, "length": 0.5, "loop": False, "tracks": [show("Fade", 0, 0.5, 0.5)]}], "transitions": []}]}


def outro_controller():
    # The screen goes black, and the next level is asked for when it is.
    return {"layers": [{"name": "Base", "defaultState": "", "states": [
        {"name": "LevelCompleteOutro", "length": 0.4, "loop": False, "tracks": [show("Fade", 0, 1, 0.4)],
         "events": [{"time": 0.4, "operation": "LevelCompleteScreen.LoadNextLevel"}]}], "transitions": []}]}


def write(relative, document):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2, sort_keys=False)
        f.write("\n")


def main():
    shapes = [json.dumps(trace(CHUNK_SHAPES[n])[0]) for n in CHUNK_SHAPES]
    if len(set(shapes)) != len(shapes):
        raise ValueError("two chunks have the same shape")
    for name in CHUNK_SHAPES:
        write(os.path.join("scenes", name + ".json"), chunk_scene(name))
    write(os.path.join("Tables", "ScenarioDifficulty.json"), difficulty_table())
    write(os.path.join("scenes", "Game.json"),
          audio_content.with_core_bootstrap(economy.extend_game_scene(game_scene())))
    for name, material in materials().items():
        write(os.path.join("Materials", name + ".json"), material)
    for name, material in scenery.materials().items():
        write(os.path.join("Materials", name + ".json"), material)
    for name, palette in scenery.palettes().items():
        write(os.path.join("Palettes", name + ".json"), palette)
    for path, template in scenery.templates().items():
        write(os.path.join("Prefabs", path + ".json"), template)
    for name, font in fonts().items():
        write(os.path.join("Fonts", name + ".json"), font)
    write(os.path.join("Prefabs", "Runner.json"), runner_template())
    write(os.path.join("Prefabs", "Obstacle.json"), obstacle_template())
    write(os.path.join("Prefabs", "Screens", "StartScreen.json"), start_screen())
    write(os.path.join("Prefabs", "Screens", "GameScreen.json"), race_game_screen())
    write(os.path.join("Prefabs", "Screens", "GameOverScreen.json"), game_over_screen())
    write(os.path.join("Prefabs", "Screens", "LevelCompleteScreen.json"), level_complete_screen())
    write(os.path.join("Prefabs", "Screens", "LevelSelectScreen.json"), level_select_screen())
    write(os.path.join("Animations", "Runner.json"), runner_controller())
    write(os.path.join("Animations", "CameraRig.json"), camera_rig_controller())
    write(os.path.join("Animations", "Countdown.json"), countdown_controller())
    write(os.path.join("Animations", "Tutorial.json"), tutorial_controller())
    write(os.path.join("Animations", "StartScreen.json"), start_screen_controller())
    write(os.path.join("Animations", "GameOver.json"), fade_controller("FadeInFromBlack"))
    write(os.path.join("Animations", "LevelComplete.json"), outro_controller())
    write(os.path.join("Prefabs", "CameraRig.json"), camera_rig_template())
    icons.write_icons()
    ui_content.copy_fonts(ROOT)
    ui_content.write_sprites(ROOT)
    audio_content.write_all(write, FONT_UI, FONT_PLAIN)
    economy.generate(sys.modules[__name__])


if __name__ == "__main__":
    main()
