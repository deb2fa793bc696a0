"""The UI's binary content: the TTF the fonts name, copied from the system's DejaVu package.

Imported by gen_content.py; everything written is committed, and writing again changes nothing
(files are only replaced when their bytes differ).
"""
import os

DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = ["DejaVuSans-Bold.ttf"]


def write_bytes(root, relative, data):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def copy_fonts(root):
    for name in FONT_FILES:
        source = os.path.join(DEJAVU_DIR, name)
        if not os.path.exists(source):
            # A machine without fonts-dejavu-core keeps the committed copy.
            if os.path.exists(os.path.join(root, "Fonts", name)):
                continue
            raise FileNotFoundError(source + " (install fonts-dejavu-core)")
        with open(source, "rb") as f:
            write_bytes(root, os.path.join("Fonts", name), f.read())
