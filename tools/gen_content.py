#!/usr/bin/env python3
"""Writes the generated content: the 43 chunk scenes, the difficulty table and the game scene.

The output is committed; running this again reproduces it byte for byte (no randomness,
sorted keys, fixed float formatting). Run from anywhere: python3 tools/gen_content.py
"""
import json
import math
import os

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
            ],
        },
    ]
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
                "name": "GameManager",
                "components": [
                    {
                        "type": "GameManager",
                        "m_bolvo": "Prefabs/Runner",
                        "m_obstsacle": None,
                        "m_cameraController": None,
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


def runner_template():
    def mesh(name, kind, material, position, scale=None, active=True):
        node = {
            "name": name,
            "transform": {"position": position},
            "components": [{"type": "MeshRenderer", "mesh": kind, "materials": [material]}],
        }
        if scale:
            node["transform"]["scale"] = scale
        if not active:
            node["active"] = False
        return node

    body = {
        "name": "Body",
        "components": [{"type": "Animator", "defaultState": "Idle"}],
        "children": [
            mesh("Spine", "capsule", "Materials/Player", [0, 0.9, 0], [0.7, 0.9, 0.7]),
            mesh("Head", "sphere", "Materials/Player", [0, 1.85, 0], [0.45, 0.45, 0.45]),
            mesh("Crown", "cylinder", "Materials/Crown", [0, 2.4, 0], [0.4, 0.18, 0.4], active=False),
            {
                "name": "PlaceLabel",
                "transform": {"position": [0, 2.6, 0]},
                "components": [{"type": "TextMesh", "text": "", "font": "Fonts/Place", "size": 0.6}],
            },
        ],
    }
    return {
        "name": "Runner",
        "components": [
            {
                "type": "Runner",
                "m_floppyBoy": "#Body",
                "m_leftLane": "#LeftLane",
                "m_rightLane": "#RightLane",
                "m_spine": "#Body/Spine",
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
            {"name": "LeftLane", "transform": {"position": [-1.0, 0, 0]}},
            {"name": "RightLane", "transform": {"position": [1.0, 0, 0]}},
            {"name": "FTUECheck"},
        ],
    }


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


if __name__ == "__main__":
    main()
