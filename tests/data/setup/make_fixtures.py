#!/usr/bin/env python3
"""Writes the setup-file fixtures of the model tests, straight from the byte layout and
independently of the C++ encoder:
  defaults.stp   what Save Setup writes right after a start without a setup file
  reference.stp  a setup with every kind of field changed (texts with non-ASCII characters,
                 open panels, odd truth values, an edited keyboard table)
Run it from this folder; the files are committed."""
import struct

KEY_SLOTS = [
    (226, 0), (90, 1), (88, 2), (67, 3), (86, 4), (66, 5), (78, 6), (77, 7), (188, 8), (190, 9), (191, 10),
    (65, 11), (83, 12), (68, 13), (70, 14), (71, 15), (72, 16), (74, 17), (75, 18), (76, 19), (186, 20),
    (222, 21), (220, 22), (13, 23),
    (81, 24), (87, 25), (69, 26), (82, 27), (84, 28), (89, 29), (85, 30), (73, 31), (79, 32), (80, 33),
    (219, 34), (221, 35),
    (192, 36), (49, 37), (50, 38), (51, 39), (52, 40), (53, 41), (54, 42), (55, 43), (56, 44), (57, 45),
    (48, 46), (189, 47), (187, 48), (8, 49),
    (27, 50), (112, 51), (113, 52), (114, 53), (115, 54), (116, 55), (117, 56), (118, 57), (119, 58),
    (120, 59), (121, 60),
    (37, 61), (40, 62), (39, 63), (38, 64), (46, 65), (35, 66), (34, 67), (45, 68), (36, 69), (33, 70),
    (96, 71), (110, 72), (97, 74), (98, 75), (99, 76), (100, 77), (101, 78), (102, 79), (103, 80),
    (104, 81), (105, 82),
]


def panel(kind=None):
    p = dict(values=[0] * 65, comments=[b""] * 65, min_val=[0.0] * 65, max_val=[0.0] * 65,
             curve=[0.0] * 65, chan=0, ctlr=[0] * 65, cc_offset=0, is_open=0, note_num=0,
             note_chan=0, note_vel=0, note_on=0, view64=0, win_state=0, win_left=0, win_top=0,
             win_width=0, win_height=0)
    if kind is None:
        return p
    p.update(view64=-1, win_left=20, win_top=20, note_num=60, note_vel=96)
    size = {"7": (10200, 8220), "14": (10290, 8025), "xy": (10185, 7050)}[kind]
    p["win_width"], p["win_height"] = size
    ranged = {"7": 64, "14": 32, "xy": 16}[kind]
    p["max_val"] = [1.0] * ranged + [0.0] * (65 - ranged)
    if kind == "7":
        p["ctlr"] = list(range(64)) + [0]
    elif kind == "14":
        p["ctlr"] = list(range(64)) + [0]
    else:
        p["ctlr"] = [2 * k for k in range(8)] + [2 * k + 1 for k in range(8)] + [0] * 49
    return p


def default_setup():
    key_map = [255] * 257
    for code, slot in KEY_SLOTS:
        key_map[code] = slot
    events = [(144, k // 104, 24 + k % 104, 64) for k in range(1002)]
    panels = [panel("7")] * 4 + [panel("14")] * 2 + [panel("xy")] * 2 + [panel()]
    panels = [dict(p) for p in panels]
    return dict(MidiInDev=0, MidiOutDev=0, Panels=panels, KbdEvents=events, KeyMap=key_map,
                KbdSetBase=0, BoardText=b"", ShowPanels=1, UpdateOpt=1, ScrollAlways=0)


def text(b):
    return struct.pack("<H", len(b)) + b


def encode(s):
    out = struct.pack("<hh", s["MidiInDev"], s["MidiOutDev"]) + struct.pack("<hii", 1, 9, 0)
    for p in s["Panels"]:
        out += struct.pack("<65h", *p["values"])
        out += b"".join(text(c) for c in p["comments"])
        for f in ("min_val", "max_val", "curve"):
            out += struct.pack("<65f", *p[f])
        out += struct.pack("<B", p["chan"]) + bytes(p["ctlr"]) + struct.pack("<B", p["cc_offset"])
        out += struct.pack("<hBBBBhhhhhh", p["is_open"], p["note_num"], p["note_chan"], p["note_vel"],
                           p["note_on"], p["view64"], p["win_state"], p["win_left"], p["win_top"],
                           p["win_width"], p["win_height"])
    out += b"".join(bytes(e) for e in s["KbdEvents"])
    out += bytes(s["KeyMap"]) + struct.pack("<h", s["KbdSetBase"]) + text(s["BoardText"])
    out += struct.pack("<BBh", s["ShowPanels"], s["UpdateOpt"], s["ScrollAlways"])
    return out


def reference_setup():
    s = default_setup()
    s.update(MidiInDev=2, MidiOutDev=3, KbdSetBase=192, ShowPanels=0, UpdateOpt=1, ScrollAlways=-1)
    p0 = s["Panels"][0]
    p0.update(is_open=-1, chan=5, cc_offset=10, note_on=1, win_state=2, win_left=-300, win_width=12000)
    p0["values"] = [127] + [0] * 62 + [64, 0]
    p0["comments"] = ["Cutoff".encode("cp1252"), "Résonance €".encode("cp1252")] + [b""] * 63
    p0["min_val"] = [20.0] + [0.0] * 64
    p0["max_val"] = [20000.0] + [1.0] * 63 + [0.0]
    p0["curve"] = [0.01, -3.5, 0.1] + [0.0] * 62
    p2 = s["Panels"][2]
    p2.update(is_open=1, view64=0)  # a truth value of 1: closed
    p4 = s["Panels"][4]
    p4["values"] = [16383] + [0] * 64
    p4["comments"] = [b""] * 31 + [b"x" * 300] + [b""] * 33
    s["Panels"][6]["is_open"] = -1
    s["Panels"][8]["is_open"] = -1
    s["KbdEvents"][5] = (176, 3, 7, 100)
    s["KeyMap"][32] = 100
    s["BoardText"] = b"instr 1\r\n\tkcc1 ctrl7 1, 7, 0, 1 ; \x81\x8d \xe9\r\nendin\r\n"
    return s


if __name__ == "__main__":
    d = encode(default_setup())
    assert len(d) == 14412
    open("defaults.stp", "wb").write(d)
    open("reference.stp", "wb").write(encode(reference_setup()))
