"""The scenery that dresses the chunks, the palettes and the small screen pieces (race timer,
typewriter prompts). Imported by gen_content.py, which writes what this returns.

Nothing here touches the race: scenery carries no colliders on the runners' layers (the only
colliders are trigger volumes on the default layer that set off a crowd or the finish lights),
and whatever varies from bit to bit draws from generators of its own, never the race's.
"""
import math

# Beside the road: the road is 4 wide with 0.4 kerbs, so 4.8 clears it with room to spare.
VERGE = 4.8
ANCHOR_EVERY = 6  # track points (2.5 units apart) between two anchors of a verge spline

# Floor colours, one palette each; levels cycle through them in this order. Scenery keeps off
# the colours that mean something in a race (the opponents' shirts, the orange obstacles).
PALETTES = [
    ("Dusk", "#4E5A6E"),
    ("Mint", "#3F8F7A"),
    ("Sand", "#9E9A6E"),
    ("Lilac", "#7A6496"),
    ("Brick", "#8E4A49"),
]
# The other lane of each palette: the floor's colour a fifth darker, so both lanes carry the
# level's colour and still read as two. Darker, not lighter: a lighter road would outshine the
# start screen's gold words (and the automatic reader of the screen's pictures lost them).
ALT_LANE_SHADE = 0.8


def alt_lane_colour(colour):
    return "#" + "".join("%02X" % round(int(colour[i:i + 2], 16) * ALT_LANE_SHADE) for i in (1, 3, 5))


def materials():
    out = {
        "TreeTrunk": {"color": "#7A5230", "gloss": 0.1},
        "TreeLeaves": {"color": "#3E9E4F", "gloss": 0.15},
        "TreeLeavesDark": {"color": "#2C7A43", "gloss": 0.15},
        "LampPost": {"color": "#2F3440", "gloss": 0.6},
        "LampLight": {"color": "#FFE9A8", "gloss": 0.0, "unlit": True},
        "BarrierRed": {"color": "#B0101C", "gloss": 0.3},
        "BarrierWhite": {"color": "#F2F2F2", "gloss": 0.3},
        "Cable": {"color": "#1E1E24", "gloss": 0.0, "unlit": True},
        "Bunting": {"color": "#FFC23D", "gloss": 0.0, "unlit": True},
        "Balloon": {"color": "#FF4F7B", "gloss": 0.8},
        "Bird": {"color": "#FAFAFA", "gloss": 0.2},
        "FlagPole": {"color": "#C9CDD6", "gloss": 0.7},
        "Flag": {"color": "#2A9D8F", "gloss": 0.1},
        "FinishLight": {"color": "#FFF27A", "gloss": 0.0, "unlit": True},
        "ConfettiBit": {"color": "#FFFFFF", "gloss": 0.5},
    }
    for i, (name, colour) in enumerate(PALETTES):
        out["Floor" + name] = {"color": colour, "gloss": 0.1}
        out["Floor" + name + "Alt"] = {"color": alt_lane_colour(colour), "gloss": 0.1}
    for i, colour in enumerate(["#8C5E3C", "#6B8E23", "#A23B72", "#264653"]):
        out["Crowd%d" % (i + 1)] = {"color": colour, "gloss": 0.3}
    return out


def palettes():
    return {name: {"floorMaterial": "Materials/Floor" + name, "altLaneMaterial": "Materials/Floor" + name + "Alt"}
            for name, _ in PALETTES}


def palette_manager():
    """The game scene's palette manager, listing every palette in cycle order."""
    return {"name": "PaletteManager",
            "components": [{"type": "ProjectPaletteManager", "m_palettes": ["Palettes/" + n for n, _ in PALETTES]}]}


# ---- templates ----------------------------------------------------------------------------

def _mesh(name, kind, material, position, scale):
    return {"name": name, "transform": {"position": list(position), "scale": list(scale)},
            "components": [{"type": "MeshRenderer", "mesh": kind, "materials": [material]}]}


def _linear():
    return {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}


def _ease():
    return {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}


def tree_template(dark=False):
    leaves = "Materials/TreeLeavesDark" if dark else "Materials/TreeLeaves"
    # A placed copy's root stands on the ground where the placer puts it; the meshes sit on it.
    return {"name": "Tree", "children": [
        _mesh("Trunk", "cylinder", "Materials/TreeTrunk", (0, 0.7, 0), (0.3, 0.7, 0.3)),
        _mesh("Leaves", "sphere", leaves, (0, 2.0, 0), (1.6, 1.8, 1.6))]}


LAMP_TOP = 3.3


def lamp_template():
    return {"name": "Lamp", "children": [
        _mesh("Post", "cylinder", "Materials/LampPost", (0, LAMP_TOP / 2, 0), (0.14, LAMP_TOP / 2, 0.14)),
        _mesh("Light", "sphere", "Materials/LampLight", (0, LAMP_TOP, 0), (0.45, 0.45, 0.45))]}


def barrier_template():
    board = _mesh("Board", "cube", "Materials/BarrierRed", (0, 0.55, 0), (0.15, 0.5, 2.2))
    board["children"] = [_mesh("Stripe", "cube", "Materials/BarrierWhite", (0, 0, 0), (1.15, 0.36, 1.0))]
    return {"name": "Barrier", "children": [board]}


def crowd_template():
    """Spectators who jump whenever a runner goes by: a trigger across the road beside them."""
    people = [_mesh("Fan%d" % i, "capsule", "Materials/Crowd%d" % (i % 4 + 1), (0.4 * (i % 2), 0.9, -1.2 + 1.2 * i),
                    (0.55, 0.9, 0.55)) for i in range(3)]
    return {
        "name": "Crowd",
        "components": [
            # Across the road on the runners' side (the crowd stands on the right verge, facing
            # along the road, so the road lies towards its -x).
            {"type": "BoxCollider", "isTrigger": True, "size": [VERGE * 2, 3.0, 1.0], "center": [-VERGE, 1.5, 0]},
            {"type": "ExecuteOnTrigger", "m_events": [{"target": "#People", "operation": "PatternMovement.Play"}]},
        ],
        "children": [{
            "name": "People",
            "components": [{"type": "PatternMovement", "m_type": "POSITION", "m_initial": [0, 0, 0],
                            "m_end": [0, 0.7, 0], "m_duration": 0.22, "m_loops": 1, "m_pingpong": True,
                            "m_curve": _ease()}],
            "children": people,
        }],
    }


def confetti_bit_template():
    return {"name": "ConfettiBit", "transform": {"scale": [0.18, 0.18, 0.06]},
            "components": [{"type": "MeshRenderer", "mesh": "cube", "materials": ["Materials/ConfettiBit"]},
                           {"type": "RandomBallColour"}]}


def templates():
    return {
        "Scenery/Tree": tree_template(),
        "Scenery/TreeDark": tree_template(dark=True),
        "Scenery/Lamp": lamp_template(),
        "Scenery/Barrier": barrier_template(),
        "Scenery/Crowd": crowd_template(),
        "Scenery/ConfettiBit": confetti_bit_template(),
    }


# ---- splines beside the road --------------------------------------------------------------

def _r(v):
    r = round(v, 3)
    return 0.0 if r == 0 else r


def _offset(points, side, lift=0.0):
    """The track's points moved `side` units to the right (negative: left), level with it."""
    out = []
    for i, p in enumerate(points):
        a = points[max(i - 1, 0)]
        b = points[min(i + 1, len(points) - 1)]
        tx, tz = b[0] - a[0], b[2] - a[2]
        length = math.hypot(tx, tz) or 1.0
        rx, rz = tz / length, -tx / length
        out.append((p[0] + rx * side, p[1] + lift, p[2] + rz * side))
    return out


def bezier_through(points, tangents):
    """Control points of a smooth Bezier chain through every point, leaving each along its
    tangent (unit, horizontal or not) with handles a third of the way to the next point."""
    out = [[_r(c) for c in points[0]]]
    for i in range(len(points) - 1):
        a, b = points[i], points[i + 1]
        third = math.dist(a, b) / 3.0
        h1 = [a[k] + tangents[i][k] * third for k in range(3)]
        h2 = [b[k] - tangents[i + 1][k] * third for k in range(3)]
        out.extend([[_r(c) for c in h1], [_r(c) for c in h2], [_r(c) for c in b]])
    return out


def _tangents(points):
    out = []
    for i in range(len(points)):
        a, b = points[max(i - 1, 0)], points[min(i + 1, len(points) - 1)]
        d = [b[k] - a[k] for k in range(3)]
        length = math.sqrt(sum(c * c for c in d)) or 1.0
        out.append([c / length for c in d])
    return out


def verge_spline(track_points, side, lift=0.0, by_length=True):
    shifted = _offset(track_points, side, lift)
    tangents = _tangents(shifted)
    picks = list(range(0, len(shifted), ANCHOR_EVERY))
    if picks[-1] != len(shifted) - 1:
        picks.append(len(shifted) - 1)
    points = bezier_through([shifted[i] for i in picks], [tangents[i] for i in picks])
    # Each inner anchor's handles lie along one tangent: aligned (their lengths differ).
    modes = ["Free"] + ["Aligned"] * (len(picks) - 2) + ["Free"]
    # Placers space their copies by length; a drawn line needs no such table.
    return {"type": "Spline", "m_points": points, "m_modes": modes, "m_distributedEvaluation": by_length}


def _length(points):
    return sum(math.dist(a, b) for a, b in zip(points, points[1:]))


def _placer(chunk, name, track_points, side, template, spacing, face=True):
    path = "#%s/Scenery/%s:Spline" % (chunk, name)
    count = max(1, round(_length(track_points) / spacing))
    return {"name": name, "components": [
        verge_spline(track_points, side),
        {"type": "SplinePlacer", "m_spline": path, "m_density": count, "m_objectToSpawn": "Prefabs/" + template,
         "m_faceDirection": face, "m_rotationDirection": "UP",
         # A few copies a frame: the row fills in while the start screen shows, outside the
         # level build's own frame.
         "m_perFrame": 2}]}


def _drawer(chunk, name, track_points, side, lift, material, width):
    return {"name": name, "components": [
        verge_spline(track_points, side, lift, by_length=False),
        {"type": "SplineDrawer", "m_spline": "#%s/Scenery/%s:Spline" % (chunk, name), "m_lineMat": material,
         "m_lineCurve": {"keys": [[0, width, 0, 0], [1, width, 0, 0]]}, "m_accuracy": 30}]}


def _circle(radius, height):
    """A closed Bezier circle round the origin at `height`: four curves, mirrored handles."""
    k = 0.5523 * radius
    pts = []
    anchors = [(radius, 0), (0, radius), (-radius, 0), (0, -radius)]
    tangents = [(0, 1), (-1, 0), (0, -1), (1, 0)]
    for i in range(4):
        (ax, az), (tx, tz) = anchors[i], tangents[i]
        (bx, bz), (ux, uz) = anchors[(i + 1) % 4], tangents[(i + 1) % 4]
        if i == 0:
            pts.append([ax, height, az])
        pts.append([_r(ax + tx * k), height, _r(az + tz * k)])
        pts.append([_r(bx - ux * k), height, _r(bz - uz * k)])
        pts.append([bx, height, bz])
    return {"type": "Spline", "m_points": pts, "m_modes": ["Mirrored"] * 5, "m_loop": True}


def bird(chunk, centre, radius=7.0, height=9.0, duration=9.0):
    return {"name": "BirdPath", "transform": {"position": list(centre)},
            "components": [_circle(radius, height)],
            "children": [{"name": "Bird", "components": [
                {"type": "PatternMovement", "m_type": "SPLINE", "m_spline": "#%s/Scenery/BirdPath:Spline" % chunk,
                 "m_duration": duration, "m_loops": -1, "m_playAtStart": True, "m_curve": _linear(),
                 "m_orientateToSplineDirection": True}],
                "children": [_mesh("Wings", "cube", "Materials/Bird", (0, 0, 0), (1.1, 0.06, 0.3)),
                             _mesh("Body", "sphere", "Materials/Bird", (0, 0, 0.1), (0.25, 0.22, 0.5))]}]}


def balloon(position):
    """A balloon bobbing on its string: rise, a little swell, and back, over and over."""
    x, y, z = position
    return {"name": "Balloon", "transform": {"position": [x, y, z]},
            "components": [
                {"type": "Pattern", "m_pingpong": True},
                {"type": "PatternMovement", "m_type": "POSITION", "m_initial": [x, y, z], "m_end": [x, y + 0.9, z],
                 "m_duration": 1.8, "m_curve": _ease()},
                {"type": "PatternMovement", "m_type": "SCALE", "m_initial": [1, 1, 1], "m_end": [1.12, 1.12, 1.12],
                 "m_duration": 0.5, "m_curve": _ease()},
            ],
            "children": [_mesh("Skin", "sphere", "Materials/Balloon", (0, 0, 0), (1.1, 1.3, 1.1)),
                         _mesh("String", "cylinder", "Materials/Cable", (0, -1.4, 0), (0.03, 0.8, 0.03))]}


def flag(position):
    return {"name": "Flag", "transform": {"position": list(position)}, "children": [
        _mesh("Pole", "cylinder", "Materials/FlagPole", (0, 2.2, 0), (0.1, 2.2, 0.1)),
        {"name": "Cloth", "transform": {"position": [0, 3.9, 0]},
         "components": [{"type": "PatternMovement", "m_type": "ROTATION", "m_initial": [0, -18, 0],
                         "m_end": [0, 18, 0], "m_duration": 1.1, "m_loops": -1, "m_pingpong": True,
                         "m_playAtStart": True, "m_curve": _ease()}],
         "children": [_mesh("Fabric", "cube", "Materials/Flag", (0.7, 0, 0), (1.4, 0.8, 0.04))]}]}


def finish_lights(z):
    """Lights over the finish that flash, and a confetti burst, whenever a runner crosses."""
    def light(name, x):
        return {"name": name, "transform": {"position": [x, 3.9, 0]},
                "components": [
                    {"type": "MeshRenderer", "mesh": "sphere", "materials": ["Materials/FinishLight"]},
                    {"type": "PatternMovement", "m_type": "SCALE", "m_initial": [0.4, 0.4, 0.4],
                     "m_end": [0.8, 0.8, 0.8], "m_duration": 0.15, "m_loops": 3, "m_pingpong": True,
                     "m_curve": _ease()}]}

    lights = [light("Light%d" % i, x) for i, x in enumerate((-2.4, -0.8, 0.8, 2.4))]
    calls = [{"target": "#END/Scenery/FinishLights/%s" % l["name"], "operation": "PatternMovement.Play"} for l in lights]
    calls.append({"target": "#END/Scenery/FinishLights/Confetti", "operation": "ConfettiBits.Burst"})
    return {"name": "FinishLights", "transform": {"position": [0, 0, z]},
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [6.0, 3.0, 0.6], "center": [0, 1.5, 0]},
                           {"type": "ExecuteOnTrigger", "m_events": calls}],
            "children": lights + [{"name": "Confetti", "transform": {"position": [0, 3.6, 0]},
                                   "components": [{"type": "ConfettiBits", "m_bit": "Prefabs/Scenery/ConfettiBit",
                                                   "m_count": 30}]}]}


def chunk_scenery(name, track_points, finish_z):
    """The "Scenery" child of a chunk root: what stands beside this chunk's road."""
    children = []
    if name == "START":
        children += [_placer(name, "LeftTrees", track_points, -VERGE, "Scenery/Tree", 10.0),
                     _placer(name, "RightLamps", track_points, VERGE, "Scenery/Lamp", 15.0),
                     _drawer(name, "Cable", track_points, VERGE, LAMP_TOP, "Materials/Cable", 0.05),
                     balloon((-VERGE - 2.0, 3.2, 18.0))]
    elif name == "END":
        children += [_placer(name, "LeftBarriers", track_points, -VERGE, "Scenery/Barrier", 9.0),
                     _placer(name, "RightBarriers", track_points, VERGE, "Scenery/Barrier", 9.0),
                     flag((-VERGE - 1.0, 0, finish_z + 4.0)), flag((VERGE + 1.0, 0, finish_z + 4.0)),
                     finish_lights(finish_z)]
    elif name.startswith("B"):
        n = int(name[1:])
        trees = "Scenery/TreeDark" if n % 2 else "Scenery/Tree"
        children += [_placer(name, "LeftTrees", track_points, -VERGE, trees, 11.0),
                     _placer(name, "RightLamps", track_points, VERGE, "Scenery/Lamp", 16.0),
                     _drawer(name, "Cable", track_points, VERGE, LAMP_TOP, "Materials/Cable", 0.05)]
        if n % 4 == 1:
            children.append(balloon((VERGE + 2.5, 3.5, track_points[len(track_points) // 2][2])))
    elif name.startswith("JS"):
        n = int(name[2:])
        mid = track_points[len(track_points) // 2]
        children += [_placer(name, "LeftBarriers", track_points, -VERGE, "Scenery/Barrier", 9.0),
                     _drawer(name, "Bunting", track_points, -VERGE, 1.3, "Materials/Bunting", 0.08),
                     _placer(name, "RightCrowd", track_points, VERGE, "Scenery/Crowd", 40.0)]
        if n % 3 == 0:
            children.append(bird(name, (mid[0], 0, mid[2])))
    if not children:
        return []
    return [{"name": "Scenery", "children": children}]


# ---- screens ------------------------------------------------------------------------------

def race_timer(panel, label, font):
    """The gameplay screen's race timer: a badge at the top left, across from the place badge.
    `panel` and `label` are the screens' own builders, so the timer wears the HUD's look."""
    badge = panel("RaceTimer", (0.035, 0.925, 0.3, 0.98), radius=50)
    text = label("Time", "00:00", (0.05, 0.08, 0.95, 0.92), 64, "#FFFFFF", font=font)
    text["components"].extend([
        {"type": "TimerWidget", "m_display": "#RaceTimer/Time:Text", "m_displayFormat": "MINUTES_SECONDS"},
        {"type": "RaceClock"},
    ])
    badge["children"] = [text]
    return badge


def typewriter(node):
    """A prompt that types itself out when it is shown; the tutorial pauses the game, so it
    types on unscaled time."""
    node["components"].append({"type": "TextWriter", "m_letterPause": 0.03, "m_sound": True, "m_unscaledTime": True,
                               "m_typeOnEnable": True})
    return node
