#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: make_seeds.py OUT_DIR makes OUT_DIR/<target>/.

Every seed is built here from the file formats and the template syntax; none is copied
from elsewhere. The template seeds take the macro names from the catalogue's source, so
that new macros are seeded without a change here; the report seeds take the project's own
example templates."""

import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# (version bits, layer bits, bit-rate index, sample-rate index) -> frame length in bytes,
# computed the way the frame header code measures frames.
SAMPLE_RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}
BIT_RATES = {
    (3, 3): (0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448),
    (3, 2): (0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384),
    (3, 1): (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320),
    "low1": (0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256),
    "low": (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160),
}


def header(version_bits=3, layer_bits=1, rate=9, sample=0, padding=0, mode=1, protection=1,
           copyright_bit=0, original=1):
    word = (0x7FF << 21) | (version_bits << 19) | (layer_bits << 17) | (protection << 16)
    word |= (rate << 12) | (sample << 10) | (padding << 9) | (mode << 6) | (copyright_bit << 3)
    word |= original << 2
    return struct.pack(">I", word)


def frame_length(version_bits, layer_bits, rate, sample, padding=0):
    sample_rate = SAMPLE_RATES[version_bits][sample]
    if version_bits == 3:
        kbit = BIT_RATES[(3, layer_bits)][rate]
    else:
        kbit = BIT_RATES["low1" if layer_bits == 3 else "low"][rate]
    if layer_bits == 3:  # layer I
        return (12000 * kbit // sample_rate + padding) * 4
    factor = 72000 if layer_bits == 1 and version_bits != 3 else 144000
    return factor * kbit // sample_rate + padding


def frames(count, **fields):
    fields.setdefault("version_bits", 3)
    fields.setdefault("layer_bits", 1)
    fields.setdefault("rate", 9)
    fields.setdefault("sample", 0)
    length = frame_length(fields["version_bits"], fields["layer_bits"], fields["rate"],
                          fields["sample"], fields.get("padding", 0))
    one = header(**fields)
    return (one + bytes(length - 4)) * count


def tag(title=b"Nordljus", artist=b"Alfa", album=b"", year=b"1998", comment=b"", track=0,
        genre=17):
    def field(text, size):
        return text[:size].ljust(size, b"\0")
    block = b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
    block += field(comment, 30)
    return block[:126] + bytes([track, genre])


def xing_frame(frame_count):
    first = bytearray(frames(1))
    first[36:40] = b"Xing"
    first[40:48] = struct.pack(">II", 15, frame_count)
    return bytes(first)


def frame_search_seeds():
    # Two leading bytes: options (search limit, pump, handler) and filler (see the target).
    plain = b"\0\0"
    return {
        "two_frames_tagged": plain + frames(2) + tag(),
        "false_header_then_frames": plain + header() + bytes(996) + frames(3),
        "xing": plain + xing_frame(10000) + frames(2) + tag(),
        "xing_no_count": plain + xing_frame(0) + frames(2),
        "id3v2_then_frames": plain + b"ID3\x03\0\0\0\0\0\x20" + bytes(32) + frames(2),
        "mpeg2_layer3": plain + frames(2, version_bits=2, rate=8, sample=0) + tag(comment=b"x" * 30),
        "mpeg25_layer2_padded": plain + frames(2, version_bits=0, layer_bits=2, rate=14, padding=1),
        "layer1_mono": plain + frames(2, layer_bits=3, rate=14, sample=1, mode=3),
        "small_frames": plain + frames(2, version_bits=2, rate=1, sample=1),
        "text_file": plain + b"This is not MPEG audio.\n" * 8,
        "five_bytes": plain + b"\xFF\xFB\x90\x64\0",
        "cut_second_frame": plain + frames(1) + header()[:2],
        "limit_pump_handler": bytes([0x40 | 0x80 | 5, 0]) + bytes(600) + frames(2) + tag(),
        "across_buffer": bytes([0, 0xF8]) + frames(3),
    }


def frame_header_seeds():
    def seed(word, length=4000000, date=0x5A210000, duration=0, sample=44100, bit=128):
        return struct.pack(">I", word) + struct.pack("<iiHii", length, date, duration, sample, bit)
    return {
        "mpeg1_layer3": seed(0xFFFB9064),
        "no_date": seed(0xFFFB9064, date=0),
        "tiny_length": seed(0xFFFB9064, length=5),
        "reserved_version": seed(0xFFEB9064),
        "layer0": seed(0xFFF99064),
        "free_format": seed(0xFFFB0064),
        "forbidden_rate": seed(0xFFFBF064),
        "reserved_sample": seed(0xFFFB9C64),
        "mpeg2_layer3": seed(0xFFF38064, length=100000, duration=77),
        "mpeg25_layer1_padded": seed(0xFFE7E264),
        "no_sync": seed(0x12345678, duration=999),
        "huge_length": seed(0xFFFBE064, length=0x7FFFFFFF, sample=-1, bit=0x7FFFFFFF),
    }


def id3v1_seeds():
    def body(block):
        return block[3:]
    return {
        "plain": body(tag()),
        "full_fields": body(tag(title=b"T" * 30, artist=b"A" * 30, album=b"B" * 30,
                                comment=b"C" * 30, track=ord("C"))),
        "track_after_nul": body(tag(comment=b"c" * 28, track=7)),
        "blanks_then_nuls": body(tag(title=b"abc   ", artist=b"abc" + bytes(27))),
        "year_with_nuls": body(tag(year=b"98\0\0")),
        "windows1252": body(tag(title=bytes(range(0x80, 0xA0)), artist=bytes(range(0xA0, 0xBE)),
                                album="Åsa Öberg €".encode("cp1252"))),
        "utf8_text": "Nordljus åäö € \u0416 \U0001F600".encode("utf-8"),
        "malformed_utf8": b"x\xFFy\xC3(\xE2\x82\xF0\x9F\x98",
    }


def template_seeds():
    seeds = {
        "plain_text": "no items at all\r\nsecond line",
        "artist": "%A%",
        "options": "[%A,L,6%][%GT,R,10,.,U%]",
        "alignments": "%A,T%%a,L%%A,R,6,*%%A,C,9,-,U%%A,Left,0%%A,X,6%",
        "case_and_blanks": "%artist,,,,u% % A , T % %FN,C,50,_,C%%T,F%%ALB,L,12,,L%",
        "percent": "100%% %%%",
        "characters": "%65%%66,R,3,.%%0%%256%%1.5%%321%%229%%128%",
        "specials": "x%NL%y%TB%z a%#%b %nl,L,4% %nnn%",
        "unknown": "%XYZ,R,10% 50% of 100%",
        "missing_end": "abc %A",
        "list": "%FPR% %N,R,4% %GDF%",
        "templates": "%GAT,T% %GAT% %FPN,R,90%",
        "hex_widths": "%A,R,$10%%A,L,0x8,#%%A,C,-3%",
        "durations": "%D%%DC%%DM%%DMC%%DF%%L%%LC%%LK%%LKC%%LM%",
        "dates": "%FD% %FT% %FDTFS% %CD% %CT% %PV%",
        "utf8_fill": "%A,R,40,\u00E5%%T,C,33,\u20AC,U%",
    }
    catalogue = os.path.join(HERE, "..", "src", "MpegInfo", "MacroCatalogue.cpp")
    try:
        with open(catalogue, encoding="utf-8") as source:
            names = re.findall(r'"([^"\n]*)",\s*"([^"\n]*)",\s*\d+', source.read())
    except OSError:
        names = []
    for i, (short, name) in enumerate(names):
        seeds["macro_%02d" % i] = "%%%s%%|%%%s,R,0%%|%%%s,C,7,*,C%%" % (short, name, short)
    return {key: value.encode("utf-8") for key, value in seeds.items()}


def report_seeds():
    # A byte of options (escape: 0 none, 1 csv, 2 spreadsheet, 3 html; 4: an output
    # document), then NUL-separated: the template, the group key, the sort key, then name,
    # artist and title of each file (see the target).
    files = [
        ("Music/Alfa/javascript:alert(1);x.mp3", "Alfa", '<b>"Hi"</b> & more'),
        ("a#b?c 50%.mp3", "=1+2", "-30-"),
        ("//host/Kv\u00e4ll, \"sent\".mp3", "@SUM(A1)", "\tTab"),
    ]
    def seed(escape, template, group="", sort="", records=files):
        fields = [template, group, sort] + [text for record in records for text in record]
        return bytes([escape]) + "\0".join(fields).encode("utf-8")
    seeds = {
        "links": seed(7, "<a href=\"%FPR,T%%FN,T%\">%GT,T%</a><img src='%FN,T%'><A HREF=%FN,T%>"
                      "<a href=\"music/%FN,T%?t=1\" title=\"%GA,T%\"><!-- <a href=\"%FN,T%\"> -->\n"),
        "open_attribute": seed(3, "[header]\n<a href=\"\n[item]\n%FN,T%\n[footer]\n\">%FC,T%</a>"),
        "declarations": seed(3, "<!DOCTYPE html><?x?><!--->%FN,T%<!-- a --!><a/href='%FN,T%'></a>"),
        "table": seed(2, "[header]\nNo,Artist,Title\r\n[item]\n%N,T%,%GA,T%,%GT,T%,%FPR,T%%FN,T%\r\n",
                      "", "%GA,T% %GT,T%"),
        "groups": seed(4, "[header]\n%FC,T% %AC,T% %GC,T%\n[group-header]\n%GN,T% %GA,T%\n[item]\n"
                       "%GFN,T% %GT,T% %DF,T%\n[group-footer]\n%GFC,T% %GDF,T% %GLM,T%\n[footer]\n%DSF,T% %TN,T%\n",
                       "%GA,T%", "%GT,R,40%"),
        "no_items": seed(1, "top\n[footer]\r\nF\n[header]\nH\n[group-header]\nG\n[item]\nI\n[group-footer]\nE"),
        "no_files": seed(3, "[header]\n%FC,T%\n[item]\n%FN,T%\n", "%A%", "", []),
        "values": seed(6, "", "", "", [("../x", "", ""), ("/abs/x", " =1", "'q"), ("./", ",\"\r\n", "\rx")]),
    }
    examples = os.path.join(HERE, "..", "examples")
    for name, escape in (("playlist.m3u.tpl", 4), ("table.csv.tpl", 2), ("artists.html.tpl", 7)):
        try:
            with open(os.path.join(examples, name), encoding="utf-8") as example:
                seeds["example_" + name.split(".")[0]] = seed(escape, example.read(), "%GA,T%", "%GT,T%")
        except OSError:
            pass
    return seeds


def cli_options_seeds():
    # The first byte picks the option table (tree, report, tag, info; see the target), the
    # words follow, NUL-separated.
    def seed(table, *words):
        return bytes([table]) + "\0".join(words).encode("utf-8")
    return {
        "tree": seed(0, "--alphabetize", "-x", "--format", "ncdu", "-o", "out.txt", "--disk-usage", "dir"),
        "report": seed(1, "--template", "t.tpl", "--escape", "html", "--group-by", "%GA,T%", "-o",
                       "page.html", "--", "-x", "a.mp3"),
        "tag": seed(2, "-a", "Alfa", "--title", "-t", "-r", "f.mp3"),
        "info": seed(3, "a.mp3", "-", "b.mp3"),
        "help": seed(0, "dir", "-h"),
        "help_after_end": seed(1, "--", "--help", "x"),
        "unknown": seed(2, "f.mp3", "--nope"),
        "no_value": seed(1, "--template"),
        "value_is_end": seed(0, "-o", "--", "dir"),
        "empty_word": seed(3, "", "--", ""),
    }


def size_label_seeds():
    sizes = [0, 52428, 52429, 12897485, 1048576000, 1073741824, 1073741825, 1610612736,
             161061273600, 1048523, 104805171, 1073689395, 1073736581, -1, -52429,
             2 ** 63 - 1, -2 ** 63, 10 ** 15]
    seeds = {}
    for i, size in enumerate(sizes):
        for locale in range(4):
            seeds["size_%02d_%d" % (i, locale)] = struct.pack("<qB", size, locale)
    return seeds


def treemap_seeds():
    # See treemap_fuzz.cpp: width, height, options, the root's name, then operations.
    def name(text):
        raw = text if isinstance(text, bytes) else text.encode("utf-8")
        return bytes([len(raw)]) + raw

    def small(n):
        return bytes([0, n])

    def word(n):
        return bytes([1]) + struct.pack("<I", n)

    def near_max(below):
        return bytes([2]) + struct.pack("<H", below)

    def eib(k):
        return bytes([3, k])

    def folder(text):
        return bytes([0]) + name(text)

    def file(text, size):
        return bytes([2]) + name(text) + size

    def close(total=None):
        return bytes([5]) if total is None else bytes([0x85]) + total

    def tree(width, height, options, root, *ops):
        return struct.pack("<HHB", width - 1, height - 1, options) + name(root) + b"".join(ops)

    chain = b"".join(folder("d") + file("f.mp3", small(1)) for _ in range(200)) + file("bottom", word(5000))
    tiny = folder("tiny") + b"".join(file("t%d" % i, small(1)) for i in range(120)) + close()
    return {
        "eib_three": tree(1000, 1000, 0, "/sparse", file("five.bin", eib(5)), file("four.mkv", eib(4)),
                          file("one.mp3", eib(1))),
        "saturated_nested": tree(1600, 1000, 4, "/r", folder("big"), file("x", near_max(0)), file("y", eib(5)),
                                 close(), folder("own"), file("s", small(9)), close(near_max(1)),
                                 file("z", eib(1))),
        "names": tree(400, 300, 8, "root\tpath", folder("sub\rfolder"), file("tab\there", word(1000)),
                      file("line\nfeed", word(900)), file('"q" & <b> \'r\'', word(800)),
                      file(b"latin1 \xe5\xe4\xf6", word(700)), file("ctl\x01\x7f", word(600)), close(),
                      file("utf-8 \u00e5\u00e4\u00f6.txt", word(500))),
        "own_areas": tree(320, 200, 1, "/own", folder("a"), file("b", small(5)), file("c", small(5)), close(word(40)),
                          folder("e"), folder("f"), file("g", small(3)), close(small(9)), close(), close(word(200))),
        "ties": tree(2, 1, 1, "/t", file("a", small(2)), file("b", small(2)), file("c", small(2)),
                     file("d", small(2))),
        "chain": tree(96, 72, 0, "/chain", chain),
        "tiny": tree(160, 100, 2, "/tiny", file("big", word(1000000)), tiny, file("other", word(500000))),
    }


def ncdu_export_seeds():
    """Exports as kvastra-cli, ncdu and gdu write them, and the corners of the format; the
    first byte is the reader's options (1: disk usage, 2: dot-folders)."""
    head = b'[1,2,{"progname":"seed","progver":"1","timestamp":1},\n'
    kvastra = head + (b'[{"name":"/m","dsize":4096,"dev":2049},\n'
                      b'{"name":"a.txt","asize":5,"dsize":4096},\n'
                      b'[{"name":"Album","dsize":4096},\n{"name":"s.mp3","asize":1048576,"dsize":1052672}],\n'
                      b'[{"name":"Locked","dsize":4096,"read_error":true}],\n'
                      b'[{"name":"proc","dsize":0,"dev":4,"excluded":"kernfs"}],\n'
                      b'{"name":"bad\xef\xbf\xbdname","asize":3,"dsize":4096},\n'
                      b'{"name":"link","asize":5,"dsize":0,"notreg":true}]]\n')
    ncdu = head + (b'[{"name":"/tmp/n","asize":4096,"dsize":4096,"dev":65024},\n'
                   b'[{"name":"c","asize":4096,"dsize":4096},\n'
                   b'{"name":"hl","asize":6,"dsize":4096,"ino":11,"hlnkc":true,"nlink":2}],\n'
                   b'[{"name":".dot","asize":4096,"dsize":4096},{"name":"x","asize":2,"dsize":4096}],\n'
                   b'{"name":"bad\xff"},\n'
                   b'[{"name":"pts","dev":30,"excluded":"othfs"}],\n'
                   b'{"name":"b","dev":0,"excluded":"pattern"},\n'
                   b'[{"name":"a","asize":4096,"dsize":4096},\n'
                   b'{"name":"f1","asize":6,"dsize":4096,"ino":11,"hlnkc":true,"nlink":2,'
                   b'"uid":0,"gid":0,"mode":33188,"mtime":1}]]]\n')
    gdu = head + (b'[{"name":"/tmp/g","mtime":1},\n[{"name":"a","mtime":1},\n'
                  b'{"name":"f1","asize":6,"dsize":4096,"mtime":1,"ino":11,"hlnkc":true},\n'
                  b'{"name":"l","asize":2,"mtime":1,"notreg":true}],\n{"name":"bad\\ufffd","mtime":1}]]\n')
    deep = head + b'[{"name":"/"}' + b',[{"name":"d"}' * 200 + b']' * 200 + b']]'
    odd = head + (b'[{"name":"/o","extra":{"x":[1,{"y":[2]}]},"asize":18446744073709551615},'
                  b'{"name":"e\\"\\\\\\u00e5","asize":9223372036854775807},'
                  b'{"name":"f","asize":9223372036854775807}]]')
    return {
        "kvastra": b"\x00" + kvastra,
        "kvastra_disk": b"\x01" + kvastra,
        "ncdu": b"\x00" + ncdu,
        "ncdu_disk": b"\x01" + ncdu,
        "ncdu_dots": b"\x02" + ncdu,
        "gdu": b"\x01" + gdu,
        "deep": b"\x00" + deep,
        "odd": b"\x00" + odd,
        "cut": b"\x00" + ncdu[: len(ncdu) // 2],
    }


def file_list_seeds():
    # The first byte: the format (0 csv, 1 hdfs-oiv, 2 gpfs-list) and the options.
    data = os.path.join(HERE, "..", "tests", "ExportRead", "data")

    def sample(name):
        with open(os.path.join(data, name), "rb") as f:
            return f.read()

    csv = sample("sample.csv")
    return {
        "csv": b"\x00" + csv,
        "csv-disk": b"\x04" + csv,
        "csv-quoted": b"\x08" + b'type,path,size\nd,"/r/a ""b"",\nc/",0\nf,/r/.d/x,3\n',
        "hdfs": b"\x01" + sample("sample.hdfs-oiv.tsv"),
        "hdfs-disk": b"\x05" + sample("sample.hdfs-oiv.tsv"),
        "gpfs": b"\x02" + sample("sample.gpfs-list"),
        "gpfs-escapes": b"\x06" + b"1 1 0 5 4 -rw-r--r-- -- /g/a%20b%0A\n2 1 0 0 0 drwxr-xr-x -- /g/s%25\n",
        "relative": b"\x00path,size\na/b,1\n./c,2\nd/./e/,0\n",
    }


def file_tags_seeds():
    def syncsafe(n):
        return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

    def text_frame(version, frame_id, text):
        body = (b"\x03" + text.encode()) if version == 4 else (b"\x01" + text.encode("utf-16"))
        if version == 2:
            return frame_id[:3].encode() + len(body).to_bytes(3, "big") + body
        size = syncsafe(len(body)) if version == 4 else len(body).to_bytes(4, "big")
        return frame_id.encode() + size + b"\0\0" + body

    def id3v2(version, flags=0, extended=b"", padding=32):
        ids = {2: ("TP1", "TT2", "TAL"), 3: ("TPE1", "TIT2", "TALB"), 4: ("TPE1", "TIT2", "TALB")}[version]
        body = extended + b"".join(text_frame(version, i, t) for i, t in zip(ids, ("Åsa", "Sång €", "Hem")))
        body += bytes(padding)
        return b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body

    def ape(items):
        body = b"".join(len(v).to_bytes(4, "little") + bytes(4) + k + b"\0" + v for k, v in items)
        def block(flags):
            return (b"APETAGEX" + (2000).to_bytes(4, "little") + (len(body) + 32).to_bytes(4, "little")
                    + len(items).to_bytes(4, "little") + flags.to_bytes(4, "little") + bytes(8))
        return block(0xA0000000) + body + block(0x80000000)

    audio = frames(4)
    return {
        "v22": id3v2(2) + audio,
        "v23": id3v2(3) + audio + tag(),
        "v24": id3v2(4) + audio,
        "v23_extended": id3v2(3, 0x40, (6).to_bytes(4, "big") + bytes(6)) + audio,
        "v23_unsync_extended": id3v2(3, 0xC0, (6).to_bytes(4, "big") + bytes(6)) + audio,
        "claims_more": b"ID3\x03\0\0" + syncsafe(1 << 20) + text_frame(3, "TPE1", "x") + audio,
        "ape": audio + ape([(b"Artist", b"Beta"), (b"Title", b"Natt")]),
        "ape_v1": audio + ape([(b"Album", b"M\xc3\xb6rker")]) + tag(),
    }


def rename_log_seeds():
    return {
        "name": b"Alfa - Nordljus.mp3",
        "awkward": b"new\nline\ttab\\ \xff\xfe AC/DC: Why?.MP3",
        "long": "\u8a9e".encode() * 100 + b".mp3",
        "field": b"new\\nline\\ttab\\\\ \\xff.mp3",
        "line": b"/m/a_b.mp3\t/m/a b.mp3\t4096\t1767225600.000000005\t2049\t131075",
    }


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py OUT_DIR")
    out = sys.argv[1]
    targets = {
        "frame_search": frame_search_seeds(),
        "frame_header": frame_header_seeds(),
        "id3v1_block": id3v1_seeds(),
        "template": template_seeds(),
        "size_label": size_label_seeds(),
        "treemap": treemap_seeds(),
        "report": report_seeds(),
        "cli_options": cli_options_seeds(),
        "ncdu_export": ncdu_export_seeds(),
        "file_list": file_list_seeds(),
        "file_tags": file_tags_seeds(),
        "rename_log": rename_log_seeds(),
    }
    for target, seeds in targets.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as seed:
                seed.write(data)


if __name__ == "__main__":
    main()
