"""Designer data for start-up, sound and settings: the core bootstrap in the game scene, the
mixer, the sound list, the race's sound cues, the settings panel and the start screen's gear.

Imported by gen_content.py, which writes everything; the clips themselves come from
tools/gen_audio.py.
"""

CLIPS = "Audio/Clips/"
MIXER = "Audio/Mixer"
SOUND_LIST = "Audio/SoundList"
SETTINGS_PANEL = "Prefabs/Screens/SettingsPanel"


def clip(name, volume=1.0):
    return {"audioClip": CLIPS + name, "volume": volume}


def mixer():
    # Groups in channel order: master, music, effects. A silent master silences its children.
    return {
        "groups": [{"name": "Master", "parent": ""}, {"name": "Music", "parent": "Master"},
                   {"name": "Effects", "parent": "Master"}],
        "snapshots": [
            {"name": "All", "volumes": [1.0, 1.0, 1.0]},
            {"name": "Music", "volumes": [1.0, 1.0, 0.0]},
            {"name": "SFX", "volumes": [1.0, 0.0, 1.0]},
            {"name": "None", "volumes": [0.0, 1.0, 1.0]},
        ],
    }


def sound_list():
    return {
        "ButtonPositive": clip("ButtonPositive", 0.4),
        "ButtonNegative": clip("ButtonNegative", 0.4),
        "AutoButton": clip("AutoButton", 0.35),
        "Talk": clip("Talk", 0.25),
        "NewRecord": clip("NewRecord", 0.5),
        "MusicMain": clip("MusicMain", 0.35),
        "MusicMenu": clip("MusicMenu", 0.4),
    }


def race_sound_cues():
    # Beeps at the countdown's digits (3, 2, 1 appear at 0, 0.8 and 1.6 s); "go" comes with
    # the start. Confetti pops follow the cannons' burst at the photo finish.
    return {
        "type": "RaceSoundCues",
        "m_countdownBeep": clip("CountdownBeep", 0.4),
        "m_countdownBeepTimes": [0.0, 0.8, 1.6],
        "m_go": clip("CountdownGo", 0.45),
        "m_laneChange": clip("LaneWhoosh", 0.35),
        "m_shove": clip("ShoveBump", 0.5),
        "m_crash": clip("Crash", 0.6),
        "m_photoFinish": clip("PhotoFinishSwell", 0.45),
        "m_confettiPop": clip("ConfettiPop", 0.35),
        "m_confettiPopTimes": [0.15, 0.3, 0.5, 0.75, 0.95],
        "m_fanfare": clip("FinishFanfare", 0.5),
    }


def with_core_bootstrap(scene):
    """The game scene with the bootstrap first: every other object starts inactive and is
    activated by the bootstrap, in file order, once the facade and audio are up."""
    objects = [dict(o) for o in scene["objects"]]
    objects.append({"name": "RaceSounds", "components": [race_sound_cues(), {"type": "RaceHaptics"}]})
    for o in objects:
        o["active"] = False
    bootstrap = {
        "name": "CoreBootstrap",
        "components": [
            {"type": "CoreBootstrap", "m_audioInterface": "#CoreBootstrap:AudioInterface",
             "m_sceneExecutionOrder": ["#" + o["name"] for o in objects]},
            {"type": "AudioInterface", "m_audioMixer": MIXER, "m_allSnapshot": "All", "m_noneSnapshot": "None",
             "m_musicSnapshot": "Music", "m_sfxSnapshot": "SFX", "m_audioSoundList": SOUND_LIST},
            {"type": "AudioAutoButton"},
            {"type": "Analytics"},
        ],
    }
    return {"objects": [bootstrap] + objects}


def _rect(anchor, position, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(position), "sizeDelta": list(size)}


def _label(name, text, anchor, position, size, font_size, font, colour="#FFFFFF", active=True):
    node = {"name": name, "components": [
        _rect(anchor, position, size),
        {"type": "Text", "text": text, "font": font, "fontSize": font_size, "alignment": "MiddleCenter", "color": colour}]}
    if not active:
        node["active"] = False
    return node


def _switch_row(name, title, setting, y, font, long_title=False):
    switch = name + "/Switch"
    # A long title takes a smaller size and reaches closer to the switch.
    title_at, title_size, title_font = ((-170, 0), (560, 160), 64) if long_title else ((-200, 0), (500, 160), 84)
    return {"name": name, "components": [_rect((0.5, 0.5), (0, y), (900, 200))], "children": [
        _label("Title", title, (0.5, 0.5), title_at, title_size, title_font, font),
        {"name": "Switch", "components": [
            _rect((0.5, 0.5), (250, 0), (300, 150)),
            {"type": "Image", "color": "#FFFFFF30", "cornerRadius": 75},
            {"type": "Button", "onClick": [{"target": "#" + switch, "operation": "SettingsToggle.Toggle"}]},
            {"type": "SettingsToggle", "m_setting": setting, "m_on": "#" + switch + "/On", "m_off": "#" + switch + "/Off"}],
         "children": [
            {"name": "On", "components": [_rect((0.5, 0.5), (0, 0), (300, 150)),
                                          {"type": "Image", "color": "#2EBF8F", "cornerRadius": 75, "raycastTarget": False}],
             "children": [_label("Label", "ON", (0.5, 0.5), (0, 0), (300, 150), 72, font)]},
            {"name": "Off", "active": False,
             "components": [_rect((0.5, 0.5), (0, 0), (300, 150)),
                            {"type": "Image", "color": "#6B6B7A", "cornerRadius": 75, "raycastTarget": False}],
             "children": [_label("Label", "OFF", (0.5, 0.5), (0, 0), (300, 150), 72, font)]},
         ]},
    ]}


def settings_panel(font, plain_font):
    full = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"name": "SettingsPanel", "components": [full, {"type": "SettingsPanel"}], "children": [
        # The shade takes the pointer, so nothing behind the panel can be pressed through it.
        {"name": "Shade", "components": [full, {"type": "Image", "color": "#0B1030E6"}]},
        {"name": "Card", "components": [_rect((0.5, 0.5), (0, -50), (980, 1300)),
                                        {"type": "Image", "color": "#1B2140E6", "cornerRadius": 64, "raycastTarget": False}]},
        _label("Title", "SETTINGS", (0.5, 0.78), (0, 0), (1000, 200), 120, font, "#FFD23F"),
        # Rows 210 apart: five switches and the button fit a 9:16 screen.
        _switch_row("Music", "MUSIC", "MUSIC", 330, plain_font),
        _switch_row("Sound", "SOUND", "SOUND", 120, plain_font),
        _switch_row("Vibration", "VIBRATION", "VIBRATION", -90, plain_font),
        _switch_row("BatterySaver", "BATTERY SAVER", "BATTERY_SAVER", -300, plain_font, long_title=True),
        _switch_row("ReduceMotion", "REDUCE MOTION", "REDUCE_MOTION", -510, plain_font, long_title=True),
        {"name": "CloseButton", "components": [
            _rect((0.5, 0.5), (0, -800), (560, 170)),
            {"type": "Image", "color": "#FF8C1A", "cornerRadius": 85},
            {"type": "Button", "onClick": [{"target": "#", "operation": "SettingsPanel.Close"}]}],
         "children": [_label("Label", "DONE", (0.5, 0.5), (0, 0), (560, 170), 72, font)]},
    ]}


def gear_button():
    """The start screen's way into the settings: a small button in the top-right corner."""
    return {"name": "SettingsButton", "components": [
        _rect((1, 1), (-40, -40), (160, 160), pivot=(1, 1)),
        {"type": "Image", "color": "#1B2140B0", "cornerRadius": 80},
        {"type": "Button", "onClick": [{"target": "#SettingsButton", "operation": "SettingsPanelOpener.Open"}]},
        {"type": "SettingsPanelOpener", "m_panel": SETTINGS_PANEL}],
        "children": [{"name": "Gear", "components": [_rect((0.5, 0.5), (0, 0), (110, 110)),
                                                     {"type": "Image", "sprite": "gear", "raycastTarget": False}]}]}


def write_all(write, font, plain_font):
    write("Audio/Mixer.json", mixer())
    write("Audio/SoundList.json", sound_list())
    write(SETTINGS_PANEL + ".json", settings_panel(font, plain_font))
