"""Reads a DBC file with canmatrix and prints what it read, one fact a line.

    dbc_peer.py FILE            prints the reading
    dbc_peer.py FILE EXPECTED   compares it with EXPECTED; exit status 1 on a difference

Texts are printed as hex of their latin-1 bytes, so every byte of the file
compares exactly. canmatrix drops a line it cannot parse with a printed note
only, so the counts of frame, signal and attribute lines in the file are
printed beside the counts it read.
"""
import difflib
import logging
import sys

import canmatrix.formats

EXTENDED_MARK = 0x80000000


def hexed(text):
    return (text or "").encode("latin-1").hex()


def number(value):
    return "%s" % value


def line_counts(path):
    frames = signals = attributes = 0
    with open(path, "rb") as f:
        for line in f.read().split(b"\r\n"):
            if line.startswith(b"BO_ "):
                frames += 1
            elif line.startswith(b" SG_ "):
                signals += 1
            elif line.startswith(b"BA_ "):
                attributes += 1
    return frames, signals, attributes


def reading(path):
    logging.disable(logging.CRITICAL)
    with open(path, "rb") as f:
        db = canmatrix.formats.load(f, "dbc", dbcImportEncoding="iso-8859-1")[""]
    out = []
    frames, signals, attributes = line_counts(path)
    out.append("lines frames %d signals %d attributes %d" % (frames, signals, attributes))
    read_signals = sum(len(frame.signals) for frame in db.frames)
    read_attributes = len(db.attributes) + sum(
        len(frame.attributes) + sum(len(signal.attributes) for signal in frame.signals) for frame in db.frames)
    out.append("read frames %d signals %d attributes %d" % (len(db.frames), read_signals, read_attributes))
    out.append("nodes " + " ".join(hexed(ecu.name) for ecu in db.ecus))
    for name in sorted(db.global_defines):
        define = db.global_defines[name]
        out.append("network define %s %s default %s" % (name, define.type, define.defaultValue))
    for kind, defines in (("frame", db.frame_defines), ("signal", db.signal_defines)):
        for name in sorted(defines):
            define = defines[name]
            default = define.defaultValue if define.type == "INT" else hexed(str(define.defaultValue))
            out.append("%s define %s %s default %s" % (kind, name, define.type, default))
    for frame in db.frames:
        # canmatrix reads bit 31 as the extended mark: the identifier without it.
        out.append("frame %08X extended %d size %d cycle %d name %s transmitters %s" % (
            frame.arbitration_id.id & ~EXTENDED_MARK, int(frame.arbitration_id.extended), frame.size,
            frame.cycle_time, hexed(frame.name), ",".join(hexed(t) for t in frame.transmitters)))
        for name in sorted(frame.attributes):
            out.append(" frame attribute %s %s" % (name, frame.attributes[name]))
        for signal in frame.signals:
            # canmatrix renumbers big-endian start bits; bit numbering 1 gives back
            # the file's (the most significant bit), start_little would give the least.
            out.append(" signal %s start %d length %d little %d signed %d factor %s offset %s min %s max %s unit %s"
                       " receivers %s" % (
                           hexed(signal.name), signal.get_startbit(bit_numbering=1), signal.size,
                           int(signal.is_little_endian), int(signal.is_signed), number(signal.factor),
                           number(signal.offset), number(signal.min), number(signal.max), hexed(signal.unit),
                           ",".join(hexed(r) for r in signal.receivers)))
            for name in sorted(signal.attributes):
                out.append("  signal attribute %s %s" % (name, hexed(str(signal.attributes[name]))))
    return out


def main(argv):
    got = reading(argv[1])
    if len(argv) < 3:
        print("\n".join(got))
        return 0
    with open(argv[2], encoding="ascii") as f:
        expected = f.read().splitlines()
    if got == expected:
        return 0
    sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in expected], [l + "\n" for l in got],
                                               "expected", "canmatrix read"))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
