#!/usr/bin/env python3
"""Generates a collection of 10,000 small tagged MP3 files for the benchmarks.

gen_mp3_collection.py DIR: DIR/Artist NN/Album NNN/track NN.mp3, 10 artists with 10 albums
of 100 tracks each; every file is 12 frames of MPEG 1 layer III at 128 kbit/s followed by an
ID3v1 tag (title "Title N", artist "Artist N", album "Album").
"""
import os
import sys

root = sys.argv[1]
frame = b"\xff\xfb\x90\x64" + bytes(413)          # MPEG 1 layer III, 128 kbit/s, 417 bytes


def tag(title, artist):
    return (b"TAG" + title.ljust(30, b"\0") + artist.ljust(30, b"\0") + b"Album".ljust(30, b"\0")
            + b"2001" + b"".ljust(30, b"\0") + b"\x11")


for album in range(100):
    folder = os.path.join(root, "Artist %02d" % (album // 10), "Album %03d" % album)
    os.makedirs(folder)
    for track in range(100):
        with open(os.path.join(folder, "track %02d.mp3" % track), "wb") as f:
            f.write(frame * 12 + tag(b"Title %d" % track, b"Artist %d" % (album // 10)))
