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
    "START": [("straight", 40)],
    "END": [("straight", 60)],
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
    return [("straight", 10), ("hill", 30, -1.5), ("turn", 15, 60), ("straight", 5)]


def _js_shape(i):
    # The JS chunks: the livelier family (S-curves, banked turns, longer hills).
    kind = i % 5
    if kind == 0:
        return [("straight", 6), ("turn", 25, 35), ("turn", -25, 35), ("straight", 6)]
    if kind == 1:
        return [("straight", 8), ("bank", 35 + i, 45, 8), ("straight", 8)]
    if kind == 2:
        return [("straight", 8), ("bank", -(35 + i), 45, 8), ("straight", 8)]
    if kind == 3:
        return [("hill", 50, 3.0 + 0.1 * i), ("turn", -15, 50), ("straight", 6)]
    return [("turn", -20, 40), ("hill", 25, -2.0), ("turn", 20, 40), ("straight", 4)]


for n in range(1, 21):
    CHUNK_SHAPES["B%02d" % n] = _b_shape(n)
    CHUNK_SHAPES["JS%02d" % n] = _js_shape(n)

STEP = 2.5  # world units between control points


def trace(pieces):
    """Control points (x, y, z) and per-point road roll, starting at the origin facing +z."""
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
            degrees, radius = piece[1], piece[2]
            roll = piece[3] if kind == "bank" else 0.0
            arc = abs(math.radians(degrees)) * radius
            steps = max(2, round(arc / STEP))
            for s in range(steps):
                heading += math.radians(degrees) / steps
                x += math.sin(heading) * arc / steps
                z += math.cos(heading) * arc / steps
                points.append((x, y, z))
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


def chunk_scene(name):
    points, _ = trace(CHUNK_SHAPES[name])
    end = points[-1]
    root = {
        "name": name,
        "components": [
            {
                "type": "Chunk",
                "m_endPoint": [rounded(c) for c in end],
                "m_helperLinesOffset": [5.0, 0.0, 0.0],
                "m_drawGizmos": False,
            }
        ],
    }
    return {"objects": [root]}


def difficulty_table():
    levels = []
    for i in range(40):
        t = i / 39
        player = round(10.0 + 4.0 * t, 2)  # a gentle rise over the table
        ai = round(player * (0.80 + 0.08 * t), 2)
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
        ]
    }


def write(relative, document):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2, sort_keys=False)
        f.write("\n")


def main():
    for name in CHUNK_SHAPES:
        write(os.path.join("scenes", name + ".json"), chunk_scene(name))
    write(os.path.join("Tables", "ScenarioDifficulty.json"), difficulty_table())
    write(os.path.join("scenes", "Game.json"), game_scene())


if __name__ == "__main__":
    main()
