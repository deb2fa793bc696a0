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
import icons  # noqa: E402
import ui_content  # noqa: E402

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
            ],
        },
    ]
    if name == "END":
        children.extend(end_extras())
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
    return {
        "Place": dict(base, color="#FFFFFF"),
        "PlaceGold": dict(base, color="#FFD23F"),
        "PlaceSilver": dict(base, color="#D9DEE6"),
        "PlaceBronze": dict(base, color="#D98C4A"),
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


def runner_template():
    parts = [
        ragdoll_part("Hips", "capsule", "Materials/Shorts", [0, 0.95, 0], [0.5, 0.35, 0.4], 8.0, capsule(0.22, 0.5)),
        ragdoll_part("Spine", "capsule", "Materials/Player", [0, 1.35, 0], [0.6, 0.45, 0.45], 10.0, capsule(0.24, 0.7),
                     "Hips", [0, -0.3, 0]),
        ragdoll_part("Head", "sphere", "Materials/Skin", [0, 1.9, 0], [0.42, 0.42, 0.42], 4.0,
                     {"type": "SphereCollider", "radius": 0.21}, "Spine", [0, -0.25, 0]),
        ragdoll_part("ArmL", "capsule", "Materials/Skin", [-0.36, 1.3, 0], [0.16, 0.32, 0.16], 2.0, capsule(0.08, 0.62),
                     "Spine", [0, 0.28, 0]),
        ragdoll_part("ArmR", "capsule", "Materials/Skin", [0.36, 1.3, 0], [0.16, 0.32, 0.16], 2.0, capsule(0.08, 0.62),
                     "Spine", [0, 0.28, 0]),
        ragdoll_part("LegL", "capsule", "Materials/Skin", [-0.13, 0.45, 0], [0.2, 0.45, 0.2], 4.0, capsule(0.1, 0.9),
                     "Hips", [0, 0.45, 0]),
        ragdoll_part("LegR", "capsule", "Materials/Skin", [0.13, 0.45, 0], [0.2, 0.45, 0.2], 4.0, capsule(0.1, 0.9),
                     "Hips", [0, 0.45, 0]),
    ]
    markers = [
        mesh_node("Crown", "cylinder", "Materials/Crown", lower([0, 2.45, 0]), [0.4, 0.18, 0.4], active=False),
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
                "components": [{"type": "Camera", "fieldOfView": 50.0}, {"type": "CameraAutoFit"}],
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

FONT_UI = "Fonts/Place"


def rect(anchor_min, anchor_max, pivot=(0.5, 0.5), position=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "sizeDelta": list(size)}


FULL = rect((0, 0), (1, 1))


def text_node(name, text, anchor, position, size, font_size, color="#FFFFFF", alignment="MiddleCenter", active=True):
    node = {"name": name, "components": [
        rect(anchor, anchor, (0.5, 0.5), position, size),
        {"type": "Text", "text": text, "font": FONT_UI, "fontSize": font_size, "alignment": alignment, "color": color}]}
    if not active:
        node["active"] = False
    return node


def button_node(name, label, operation, position, colour="#FF8C1A", size=(640, 180)):
    return {"name": name, "components": [
        rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), position, size),
        {"type": "Image", "color": colour, "sprite": "rounded"},
        {"type": "Button", "onClick": [{"target": "#", "operation": operation}]}],
        "children": [text_node("Label", label, (0.5, 0.5), (0, 0), size, 72)]}


def backdrop(name, colour, active=True):
    node = {"name": name, "components": [FULL, {"type": "Image", "color": colour, "raycastTarget": False}]}
    if not active:
        node["active"] = False
    return node


def screen(name, screen_id, fields, children, extra=None):
    component = {"type": name, "m_screenID": screen_id}
    component.update(fields)
    return {"name": name, "components": [FULL, component] + (extra or []), "children": children}


def start_screen():
    return screen("StartScreen", "START_SCREEN", {"m_levelNumber": "#LevelNumber:Text"}, [
        backdrop("Shade", "#00000040"),
        text_node("Title", "LANE RUSH", (0.5, 0.78), (0, 0), (1000, 220), 150, "#FFD23F"),
        text_node("LevelNumber", "Level 1", (0.5, 0.62), (0, 0), (800, 140), 96),
        button_node("StartButton", "TAP TO RACE", "StartScreen.StartGame", (0, -420)),
    ])


def game_screen():
    def prompt(name, line):
        return text_node(name, line, (0.5, 0.4), (0, 0), (980, 260), 72, "#FFFFFF", active=False)

    ftue = {
        "name": "FTUE",
        "active": False,
        "components": [FULL, {"type": "FTUEController"},
                       {"type": "UIAnimator", "controller": "Animations/Tutorial"}],
        "children": [backdrop("Shade", "#00000080"),
                     prompt("ChangeLanes", "TAP TO CHANGE LANE"),
                     prompt("AvoidObstacle", "AN OBSTACLE! TAP TO DODGE IT"),
                     prompt("BumpAI", "SWITCH INTO A RUNNER TO KNOCK THEM OUT")],
    }
    countdown = {
        "name": "Countdown",
        "components": [FULL, {"type": "RaceCountdown"}, {"type": "UIAnimator", "controller": "Animations/Countdown"}],
        "children": [text_node(n, t, (0.5, 0.6), (0, 0), (600, 300), 220, "#FFD23F", active=False)
                     for n, t in (("Three", "3"), ("Two", "2"), ("One", "1"), ("Go", "GO!"))],
    }
    return screen("GameScreen", "GAMEPLAY_SCREEN", {"m_position": "#Position:Text", "m_levelNumber": "#LevelNumber:Text",
                                                    "m_FTUE": "#FTUE:FTUEController"}, [
        text_node("Position", "Place: 1st", (0, 1), (260, -90), (480, 120), 64, alignment="MiddleLeft"),
        text_node("LevelNumber", "Level 1", (1, 1), (-230, -90), (420, 120), 64, alignment="MiddleRight"),
        countdown,
        ftue,
    ])


def game_over_screen():
    return screen("GameOverScreen", "RESULT_SCREEN", {"m_retryButton": "#RetryButton:Button"}, [
        backdrop("Shade", "#00000090"),
        text_node("Title", "CRASHED!", (0.5, 0.7), (0, 0), (1000, 220), 150, "#FF5A4E"),
        button_node("RetryButton", "RETRY", "GameOverScreen.ResetGame", (0, -300)),
        backdrop("Fade", "#000000FF", active=False),
    ], [{"type": "UIAnimator", "controller": "Animations/GameOver"}])


def level_complete_screen():
    return screen("LevelCompleteScreen", "RESULT_SCREEN", {}, [
        backdrop("Shade", "#00000060"),
        text_node("Title", "LEVEL COMPLETE!", (0.5, 0.7), (0, 0), (1040, 220), 120, "#7CFC9A"),
        button_node("NextButton", "NEXT", "LevelCompleteScreen.FadeOut", (0, -300), "#2EBF8F"),
        backdrop("Fade", "#000000FF", active=False),
    ], [{"type": "UIAnimator", "controller": "Animations/LevelComplete"}])


def level_select_screen():
    return screen("LevelSelectScreen", "NONE", {}, [text_node("Title", "LEVELS", (0.5, 0.85), (0, 0), (800, 200), 120)])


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


def swing(path, axis, amplitude, length, phase=1):
    values = [(0, amplitude * phase), (length / 2, -amplitude * phase), (length, amplitude * phase)]
    return {"path": path, "property": "localRotation", axis: flat_keys(values)}


def runner_controller():
    base_states = [
        {"name": "Idle", "length": 1.2, "loop": True,
         "tracks": [{"path": "Spine", "property": "localPosition",
                     "y": flat_keys([(0, 0.35), (0.6, 0.38), (1.2, 0.35)])}]},
        {"name": "Ready", "length": 0.8, "loop": True,
         "tracks": [{"path": "Hips", "property": "localPosition", "y": flat_keys([(0, -0.1), (0.4, -0.14), (0.8, -0.1)])}]},
        {"name": "Runlegs", "length": 0.5, "loop": True,
         "tracks": [swing("LegL", "x", 35, 0.5), swing("LegR", "x", 35, 0.5, -1)]},
        {"name": "DodgeLeft", "length": 0.2, "loop": False,
         "tracks": [{"path": "Spine", "property": "localRotation", "z": flat_keys([(0, 0), (0.1, 14), (0.2, 0)])}]},
        {"name": "DodgeRight", "length": 0.2, "loop": False,
         "tracks": [{"path": "Spine", "property": "localRotation", "z": flat_keys([(0, 0), (0.1, -14), (0.2, 0)])}]},
    ]
    arm_states = [
        {"name": "RunArms", "length": 0.5, "loop": True,
         "tracks": [swing("ArmL", "x", 40, 0.5, -1), swing("ArmR", "x", 40, 0.5)]},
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


def countdown_controller():
    return {"layers": [{"name": "Base", "defaultState": "Countdown", "states": [
        {"name": "Countdown", "length": 3.0, "loop": False,
         "tracks": [show("Three", 0, 0.8, 3.0), show("Two", 0.8, 1.6, 3.0), show("One", 1.6, 2.4, 3.0),
                    show("Go", 2.4, 3.5, 3.0)],
         "events": [{"time": 2.4, "operation": "RaceCountdown.CountdownFinished"}]}], "transitions": []}]}


def tutorial_controller():
    def prompt(state, child):
        others = [c for c in ("ChangeLanes", "AvoidObstacle", "BumpAI") if c != child]
        return {"name": state, "length": 1.0, "loop": True,
                "tracks": [show(child, 0, 2, 1.0)] + [show(o, 5, 6, 1.0) for o in others]
                + [{"path": child, "property": "localScale", "x": flat_keys([(0, 1), (0.5, 1.08), (1, 1)]),
                    "y": flat_keys([(0, 1), (0.5, 1.08), (1, 1)])}]}

    return {"layers": [{"name": "Base", "defaultState": "", "states": [
        prompt("FTUE01", "ChangeLanes"), prompt("FTUE02", "AvoidObstacle"), prompt("FTUE03", "BumpAI")],
        "transitions": []}]}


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
    write(os.path.join("scenes", "Game.json"), game_scene())
    for name, material in materials().items():
        write(os.path.join("Materials", name + ".json"), material)
    for name, font in fonts().items():
        write(os.path.join("Fonts", name + ".json"), font)
    write(os.path.join("Prefabs", "Runner.json"), runner_template())
    write(os.path.join("Prefabs", "Obstacle.json"), obstacle_template())
    write(os.path.join("Prefabs", "Screens", "StartScreen.json"), start_screen())
    write(os.path.join("Prefabs", "Screens", "GameScreen.json"), game_screen())
    write(os.path.join("Prefabs", "Screens", "GameOverScreen.json"), game_over_screen())
    write(os.path.join("Prefabs", "Screens", "LevelCompleteScreen.json"), level_complete_screen())
    write(os.path.join("Prefabs", "Screens", "LevelSelectScreen.json"), level_select_screen())
    write(os.path.join("Animations", "Runner.json"), runner_controller())
    write(os.path.join("Animations", "CameraRig.json"), camera_rig_controller())
    write(os.path.join("Animations", "Countdown.json"), countdown_controller())
    write(os.path.join("Animations", "Tutorial.json"), tutorial_controller())
    write(os.path.join("Animations", "GameOver.json"), fade_controller("FadeInFromBlack"))
    write(os.path.join("Animations", "LevelComplete.json"), outro_controller())
    write(os.path.join("Prefabs", "CameraRig.json"), camera_rig_template())
    icons.write_icons()
    ui_content.copy_fonts(ROOT)


if __name__ == "__main__":
    main()
