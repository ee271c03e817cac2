#!/usr/bin/env python3
"""Generates a folder tree of sparse files for the scan benchmarks.

gen_tree.py DIR ENTRIES [SEED]: DIR gets about ENTRIES entries (files and folders), with
a fan-out from a handful to thousands of entries per folder, names of realistic length,
about one file in ten an MP3, no names beginning with a dot. Sizes are set with truncate,
so the files take no disk space. A file DIR/.complete marks a finished tree (the scan
skips dot folders only; this dot file is counted by both the scan and du alike).
"""
import os
import random
import sys

WORDS = ("Album Live Demo Best Of Greatest Hits Remix Session Tour Archive Photos Work "
         "Backup Projects Music Video Notes Draft Final Report Summer Winter Mix Tape").split()
EXTS = [".mp3"] * 10 + [".jpg"] * 25 + [".txt"] * 15 + [".flac"] * 5 + [".pdf"] * 10 + \
       [".dat"] * 15 + [".png"] * 10 + [".doc"] * 10


def name(rng, index, folder):
    words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
    if folder:
        return f"{words} {index}"
    return f"{index:04d} {words}{rng.choice(EXTS)}"


def fanout(rng):
    # Log-uniform from 3 to 3000 entries.
    return int(round(3 * (1000 ** rng.random())))


def main():
    root, target = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    if os.path.exists(os.path.join(root, ".complete")):
        return
    os.makedirs(root, exist_ok=True)
    queue, made, head = [root], 0, 0
    while made < target and head < len(queue):
        folder = queue[head]
        head += 1
        count = min(fanout(rng), target - made)
        for i in range(count):
            # About one entry in ten is a folder; keep the queue alive near the top.
            is_folder = rng.random() < 0.1 or (head == len(queue) and i == count - 1)
            path = os.path.join(folder, name(rng, i, is_folder))
            if is_folder:
                os.mkdir(path)
                queue.append(path)
            else:
                size = int(1024 * (100000 ** rng.random())) if rng.random() < 0.97 else rng.randint(0, 3 << 30)
                with open(path, "wb") as f:
                    f.truncate(size)
            made += 1
    open(os.path.join(root, ".complete"), "w").close()


if __name__ == "__main__":
    main()
