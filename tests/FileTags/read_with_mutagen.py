#!/usr/bin/env python3
"""Prints, for each MP3 file given, the values to use of its tags as mutagen reads them:
the ID3v1 tag's where there is one, else the ID3v2 tag's, else the APE tag's. One line per
file: source (v1, v2, ape or nothing), artist, title and album, separated by tabs."""
import sys

from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, ParseID3v1


def text(frames, key):
    frame = frames.get(key)
    return str(frame.text[0]) if frame is not None and frame.text else ""


for path in sys.argv[1:]:
    with open(path, "rb") as f:
        data = f.read()
    line = ["", "", "", ""]
    v1 = ParseID3v1(data[-128:]) if len(data) >= 128 else None
    if v1:
        line = ["v1", text(v1, "TPE1"), text(v1, "TIT2"), text(v1, "TALB")]
    else:
        try:
            v2 = ID3(path, load_v1=False)
        except Exception:
            v2 = None
        if v2 is not None and len(v2):
            line = ["v2", text(v2, "TPE1"), text(v2, "TIT2"), text(v2, "TALB")]
        else:
            try:
                ape = APEv2(path)
                line = ["ape", str(ape.get("Artist", "")), str(ape.get("Title", "")), str(ape.get("Album", ""))]
            except Exception:
                pass
    print("\t".join(line))
