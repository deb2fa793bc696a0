"""Content of score, ranking, names, coins and experience: the managers in the game scene, the
runner's name tag, the widget templates under Prefabs/UI/ (each screen takes one slot child
naming its template), the experience table, and the font that draws the opponents' names.

Called by gen_content.main() once the shared content is written; it rewrites the documents it
extends, so running the generator twice changes nothing."""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
NAME_TABLE = os.path.join(ROOT, "src", "racers", "RandomAINameManager.cpp")
NAMES_FONT = "Fonts/NamesCJK.ttf"
# A Debian font with glyf outlines (stb_truetype reads those) for Han, kana and Hangul alike.
CJK_SOURCE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# Where the widgets stand on the screens, as the anchor point of each panel's centre (fractions
# of the screen, y upwards): kept here so a screen redesign moves them in one place.
RANKING_TOP_LEFT = (0.03, 0.84)  # below the top bar, whose left end stays free
SCORE_TOP_RIGHT = (0.965, 0.915)  # under the place badge
LEVEL_COMPLETE_SCORE = (0.5, 0.84)  # above the crown
LEVEL_COMPLETE_COUNTERS = (0.5, 0.11)  # below the button
GAME_OVER_SCORE = (0.5, 0.83)  # above the card's icon

PLACE_BONUS = [1000, 600, 400, 200]
COINS_FOR_PLACE = [50, 30, 20, 10]


def experience_table():
    # Each level asks 100 XP more than the one before: 100, 300, 600, 1000, ...
    return {"levelData": [{"nextLevelXP": 50 * k * (k + 1)} for k in range(1, 41)]}


def managers():
    return [
        {"name": "Ranking", "components": [{"type": "Ranking"}]},
        {"name": "ScoreManager", "components": [{"type": "ScoreManager"}]},
        {"name": "SimpleBank", "components": [{"type": "SimpleBank"}]},
        {"name": "ExperienceManager", "components": [
            {"type": "Experience", "m_xpData": "Tables/Experience", "m_accumulativeXP": True},
            {"type": "ExperienceManager", "m_saveBetweenBoots": True}]},
        {"name": "RaceAwards", "components": [
            {"type": "RaceScoreAwarder", "m_pointsPerUnit": 1.0, "m_pointsPerThrow": 100,
             "m_pointsForPlace": PLACE_BONUS, "m_placementPrefix": "Level"},
            {"type": "RaceRewards", "m_coinsPerThrow": 5, "m_coinsForPlace": COINS_FOR_PLACE, "m_xpPerLevel": 100}]},
    ]


def extend_game_scene(scene):
    objects = scene["objects"]
    at = next(i for i, o in enumerate(objects) if o["name"] == "GameManager")
    objects[at:at] = [{"name": "RandomAINameManager", "components": [{"type": "RandomAINameManager"}]}] + managers()
    return scene


def extend_runner(runner, lower):
    runner["components"].extend([
        {"type": "RankedPlayer"},
        {"type": "RunnerNameTag", "m_runner": "#:Runner", "m_rankedPlayer": "#:RankedPlayer",
         "m_nameText": "#Body/NameLabel:TextMesh", "m_playerName": "YOU"},
    ])
    body = next(c for c in runner["children"] if c["name"] == "Body")
    body["children"].append({
        "name": "NameLabel",
        "transform": {"position": lower([0, 3.2, 0])},
        "components": [{"type": "TextMesh", "text": "", "font": "Fonts/Place", "size": 0.4}],
    })
    return runner


def extend_font(font):
    font = dict(font)
    fallbacks = list(font.get("fallbacks", []))
    if NAMES_FONT not in fallbacks:
        fallbacks.append(NAMES_FONT)
    font["fallbacks"] = fallbacks
    return font


# ---- widgets -------------------------------------------------------------------------------

def slot(name, template, rect):
    return {"name": name, "components": [rect, {"type": "WidgetSlot", "m_template": template}]}


def ranking_row(gen, name, y, active=True):
    node = {"name": name, "components": [gen.rect((0, 1), (0, 1), (0, 1), (0, y), (460, 64)),
                                         {"type": "Image", "color": "#000000", "raycastTarget": False}],
            "children": [
                gen.text_node("Place", "", (0, 0.5), (36, 0), (64, 64), 40, alignment="MiddleCenter"),
                gen.text_node("Name", "", (0, 0.5), (200, 0), (250, 64), 40, alignment="MiddleLeft"),
                gen.text_node("Points", "", (1, 0.5), (-80, 0), (150, 64), 36, alignment="MiddleRight"),
            ]}
    if not active:
        node["active"] = False
    return node


def real_time_ranking(gen):
    rows = [ranking_row(gen, "Row%d" % (i + 1), -70 * i) for i in range(3)]
    for i, row in enumerate(rows):
        row["children"][0]["components"][1]["text"] = str(i + 1)
    extra = ranking_row(gen, "Extra", -70 * 3 - 20, active=False)
    return {"name": "RealTimeRanking",
            "components": [gen.rect((0, 1), (0, 1), (0, 1), (0, 0), (460, 300)),
                           {"type": "RealTimeRankingWidget", "m_pointsSuffix": "m",
                            "m_elements": ["#Row%d" % (i + 1) for i in range(3)],
                            "m_rankingRenderers": ["#Row%d:Image" % (i + 1) for i in range(3)],
                            "m_rankingNames": ["#Row%d/Name:Text" % (i + 1) for i in range(3)],
                            "m_rankingPoints": ["#Row%d/Points:Text" % (i + 1) for i in range(3)],
                            "m_extraElement": "#Extra", "m_rankingExtraRenderer": "#Extra:Image",
                            "m_rankingExtraName": "#Extra/Name:Text", "m_rankingExtraPoints": "#Extra/Points:Text",
                            "m_extraRank": "#Extra/Place:Text",
                            "m_otherColor": "#00000080", "m_playerColor": "#FFD23FE0",
                            "m_otherPlayerTextColour": "#FFFFFF", "m_playerTextColour": "#000000"}],
            "children": rows + [extra]}


def score_label(gen):
    return {"name": "ScoreLabel",
            "components": [gen.rect((1, 1), (1, 1), (1, 1), (0, 0), (420, 100)),
                           {"type": "ScoreWidget", "m_where": "GAME", "m_score": "#Score:Text"}],
            "children": [gen.text_node("Caption", "SCORE", (1, 0.5), (-210, 40), (420, 50), 32,
                                       alignment="MiddleRight"),
                         gen.text_node("Score", "0", (1, 0.5), (-210, -10), (420, 80), 60, "#FFD23F",
                                       alignment="MiddleRight")]}


def game_hud(gen):
    return {"name": "GameHud", "components": [gen.FULL], "children": [
        slot("Ranking", "Prefabs/UI/RealTimeRanking", gen.rect(RANKING_TOP_LEFT, RANKING_TOP_LEFT, (0, 1), (0, 0), (460, 300))),
        slot("Score", "Prefabs/UI/ScoreLabel", gen.rect(SCORE_TOP_RIGHT, SCORE_TOP_RIGHT, (1, 1), (0, 0), (420, 100))),
    ]}


def result_score(gen):
    # Shows this race's score and the track's best before it; on a new best, the record mark
    # (and the designers' new-record call) instead of the best line.
    return {"name": "ResultScore",
            "components": [gen.rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (900, 260)),
                           {"type": "ScoreWidget", "m_where": "GAMEOVER", "m_score": "#Score/Value:Text",
                            "m_bestScore": "#Best/Value:Text", "m_bestTag": "#NewRecord",
                            "m_toDisableOnBest": ["#Best"], "m_onNewRecord": []}],
            "children": [
                {"name": "Score", "components": [gen.rect((0.5, 1), (0.5, 1), (0.5, 1), (0, 0), (900, 110))],
                 "children": [gen.text_node("Label", "SCORE", (0, 0.5), (200, 0), (400, 110), 64, alignment="MiddleLeft"),
                              gen.text_node("Value", "0", (1, 0.5), (-200, 0), (400, 110), 72, "#FFD23F",
                                            alignment="MiddleRight")]},
                {"name": "Best", "components": [gen.rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 20), (900, 100))],
                 "children": [gen.text_node("Label", "BEST", (0, 0.5), (200, 0), (400, 100), 56, alignment="MiddleLeft"),
                              gen.text_node("Value", "0", (1, 0.5), (-200, 0), (400, 100), 56,
                                            alignment="MiddleRight")]},
                gen.text_node("NewRecord", "NEW RECORD!", (0.5, 0), (0, 70), (900, 100), 72, "#7CFC9A", active=False),
            ]}


def counters(gen):
    return {"name": "Counters",
            "components": [gen.rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (900, 360))],
            "children": [
                {"name": "Coins", "components": [gen.rect((0.5, 1), (0.5, 1), (0.5, 1), (0, 0), (900, 110)),
                                                 {"type": "CoinWidget", "m_currentMoney": "#Coins/Value:Text",
                                                  "m_currencySuffix": " coins"}],
                 "children": [gen.text_node("Value", "0", (0.5, 0.5), (0, 0), (900, 110), 72, "#FFD23F")]},
                {"name": "Experience", "components": [gen.rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 0), (900, 200)),
                                                      {"type": "ExperienceWidget", "m_levelText": "#Experience/Level:Text",
                                                       "m_nextLevelText": "#Experience/NextLevel:Text",
                                                       "m_progressImage": "#Experience/Bar/Fill:Image",
                                                       "m_prefix": "LV", "m_suffix": ""}],
                 "children": [
                     gen.text_node("Level", "LV 1", (0, 0.75), (120, 0), (240, 90), 52, alignment="MiddleLeft"),
                     gen.text_node("NextLevel", "LV 2", (1, 0.75), (-120, 0), (240, 90), 52, alignment="MiddleRight"),
                     {"name": "Bar", "components": [gen.rect((0.5, 0.25), (0.5, 0.25), (0.5, 0.5), (0, 0), (860, 56)),
                                                    {"type": "Image", "color": "#00000090", "raycastTarget": False}],
                      "children": [{"name": "Fill", "components": [
                          gen.FULL, {"type": "Image", "color": "#7CFC9A", "fillAmount": 0.0,
                                     "fillMethod": "Horizontal", "raycastTarget": False}]}]},
                 ]},
            ]}


def level_complete_rewards(gen):
    return {"name": "LevelCompleteRewards", "components": [gen.FULL], "children": [
        slot("Score", "Prefabs/UI/ResultScore", gen.rect(LEVEL_COMPLETE_SCORE, LEVEL_COMPLETE_SCORE, (0.5, 0.5), (0, 0),
                                                         (900, 260))),
        slot("Counters", "Prefabs/UI/Counters", gen.rect(LEVEL_COMPLETE_COUNTERS, LEVEL_COMPLETE_COUNTERS, (0.5, 0.5),
                                                         (0, 0), (900, 360))),
        # Counts what this race earned, from the values the race started with.
        {"name": "CountUp", "components": [{"type": "RewardCountUp", "m_counters": "#Counters"}]},
    ]}


def game_over_score(gen):
    return {"name": "GameOverScore", "components": [gen.FULL], "children": [
        slot("Score", "Prefabs/UI/ResultScore", gen.rect(GAME_OVER_SCORE, GAME_OVER_SCORE, (0.5, 0.5), (0, 0), (900, 260))),
    ]}


def add_slot(screen, name, template):
    # Below the countdown and the tutorial's shade where the screen has them.
    children = screen["children"]
    at = next((i for i, c in enumerate(children) if c["name"] in ("Countdown", "FTUE", "Fade")), len(children))
    children.insert(at, slot(name, template, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                    "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
                                                    "sizeDelta": [0, 0]}))
    return screen


# ---- the names font ------------------------------------------------------------------------

def table_names():
    with open(NAME_TABLE, encoding="utf-8") as f:
        source = f.read()
    body = source[source.index("table = {"):source.index("};", source.index("table = {"))]
    return re.findall(r'"([^"]+)"', body)


def names_glyphs():
    # Latin names are drawn by the main font; the fallback needs only what it lacks.
    return sorted({ch for name in table_names() for ch in name if ord(ch) > 0x7F})


def write_names_font(content_dir):
    out = os.path.join(content_dir, NAMES_FONT)
    try:
        from fontTools import subset
        from fontTools.ttLib import TTCollection
    except ImportError:
        sys.path.append("/usr/lib/python3/dist-packages")  # Debian's python3-fonttools
        try:
            from fontTools import subset
            from fontTools.ttLib import TTCollection
        except ImportError:
            print("economy: fontTools missing (python3-fonttools); %s left as it is" % NAMES_FONT)
            return
    if not os.path.exists(CJK_SOURCE):
        print("economy: %s missing (fonts-wqy-microhei); %s left as it is" % (CJK_SOURCE, NAMES_FONT))
        return
    font = TTCollection(CJK_SOURCE).fonts[0]
    font.recalcTimestamp = False
    options = subset.Options()
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.layout_features = []
    options.glyph_names = False
    # Left-to-right labels at one size need outlines, metrics and the character map only.
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "vhea", "vmtx", "gasp", "FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(ch) for ch in names_glyphs()])
    subsetter.subset(font)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    font.save(out)


def generate(gen):
    """Writes this module's content and extends the shared documents `gen` has just written.
    The game scene is extended where gen_content writes it (extend_game_scene), inside the
    core start-up's wrapping, so the managers wake in the start-up order."""
    gen.write(os.path.join("Tables", "Experience.json"), experience_table())
    gen.write(os.path.join("Prefabs", "Runner.json"), extend_runner(gen.runner_template(), gen.lower))
    for name, font in gen.fonts().items():
        gen.write(os.path.join("Fonts", name + ".json"), extend_font(font))
    widgets = {
        "RealTimeRanking": real_time_ranking(gen), "ScoreLabel": score_label(gen), "GameHud": game_hud(gen),
        "ResultScore": result_score(gen), "Counters": counters(gen),
        "LevelCompleteRewards": level_complete_rewards(gen), "GameOverScore": game_over_score(gen),
    }
    for name, document in widgets.items():
        gen.write(os.path.join("Prefabs", "UI", name + ".json"), document)
    screens = [("GameScreen", gen.race_game_screen, "Hud", "Prefabs/UI/GameHud"),
               ("GameOverScreen", gen.game_over_screen, "Score", "Prefabs/UI/GameOverScore"),
               ("LevelCompleteScreen", gen.level_complete_screen, "Rewards", "Prefabs/UI/LevelCompleteRewards")]
    for name, build, child, template in screens:
        gen.write(os.path.join("Prefabs", "Screens", name + ".json"), add_slot(build(), child, template))
    write_names_font(gen.ROOT)
