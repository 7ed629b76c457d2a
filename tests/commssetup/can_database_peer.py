"""The outside reader of the CAN database import and export tests (canmatrix).

    can_database_peer.py write FILE               writes a CAN database with canmatrix's own DBC writer
    can_database_peer.py decode FILE ID DATA      decodes a frame of the identifier (hex) with the
                                                  data (hex bytes) as the CAN tools read a frame off
                                                  the bus: one shorter than its message is refused,
                                                  the bytes past the message's length are not read
                                                  (canmatrix's own decoder, which takes no other
                                                  length, gets the message's bytes); prints the
                                                  message's length and whether it is CAN FD, then
                                                  "<signal>=<value>" a line, by name
    can_database_peer.py names FILE               reads a UTF-8 file; prints "node <name>", and for each
                                                  frame "frame <id hex> <name>" and a line
                                                  " signal <name> <comment>" per signal
    can_database_peer.py compare ORIGINAL EXPORT  compares every signal of EXPORT with the signal of
                                                  the same name in the frame of the same identifier
                                                  in ORIGINAL; prints "compared <n> signals", and
                                                  each difference; exit status 1 on a difference

Compared: identifier and its kind, the bits a signal occupies (for a signal
inside one byte the byte order says nothing, so only its bits are compared;
across bytes the byte order too), sign, factor, offset, minimum, maximum and
unit. Texts are read as latin-1.
"""
import logging
import math
import sys

import canmatrix
import canmatrix.formats


def load(path, encoding="iso-8859-1"):
    logging.disable(logging.CRITICAL)
    with open(path, "rb") as f:
        return canmatrix.formats.load(f, "dbc", dbcImportEncoding=encoding)[""]


def bits_of(signal):
    """The message bits the signal occupies, in the DBC's own numbering."""
    bits = set()
    if signal.is_little_endian:
        start = signal.get_startbit()
        for n in range(int(signal.size)):
            bits.add(start + n)
    else:
        bit = signal.get_startbit(bit_numbering=1)
        for n in range(int(signal.size)):
            bits.add(bit)
            bit = bit + 15 if bit % 8 == 0 else bit - 1
    return bits


def close(a, b):
    return math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-9)


def write(path):
    db = canmatrix.CanMatrix()
    db.add_ecu(canmatrix.Ecu("Pdm"))
    frame = canmatrix.Frame("PdmOutputs", arbitration_id=canmatrix.ArbitrationId(0x520, extended=False), size=8,
                            transmitters=["Pdm"])
    current = canmatrix.Signal("Current", size=16, is_little_endian=False, is_signed=False, factor=0.1, offset=0,
                               min=0, max=6553.5, unit="A")
    current.set_startbit(23, bitNumbering=1)
    frame.add_signal(current)
    voltage = canmatrix.Signal("Voltage", size=16, is_little_endian=False, is_signed=True, factor=0.01, offset=0,
                               min=-327.68, max=327.67, unit="V")
    voltage.set_startbit(7, bitNumbering=1)
    frame.add_signal(voltage)
    frame.add_signal(canmatrix.Signal("Status", start_bit=32, size=8, is_little_endian=True, is_signed=False,
                                      factor=1, offset=0, min=0, max=255, unit=""))
    frame.add_signal(canmatrix.Signal("Flags", start_bit=44, size=4, is_little_endian=True, is_signed=False,
                                      factor=1, offset=0, min=0, max=15, unit=""))
    db.add_frame(frame)
    extended = canmatrix.Frame("PdmTemps", arbitration_id=canmatrix.ArbitrationId(0x18FF1234, extended=True), size=8,
                               transmitters=["Pdm"])
    board = canmatrix.Signal("BoardTemp", size=16, is_little_endian=False, is_signed=True, factor=0.5, offset=-40,
                             min=-16424, max=16343.5, unit="C")
    board.set_startbit(7, bitNumbering=1)
    extended.add_signal(board)
    db.add_frame(extended)
    canmatrix.formats.dumpp({"": db}, path)
    return 0


def compare(original_path, exported_path):
    original = load(original_path)
    exported = load(exported_path)
    differences = []
    compared = 0
    for frame in exported.frames:
        source = None
        for candidate in original.frames:
            if (candidate.arbitration_id.id == frame.arbitration_id.id
                    and candidate.arbitration_id.extended == frame.arbitration_id.extended):
                source = candidate
        if source is None:
            differences.append("frame %X is not in the original" % frame.arbitration_id.id)
            continue
        for signal in frame.signals:
            theirs = source.signal_by_name(signal.name)
            if theirs is None:
                differences.append("signal %s of frame %X is not in the original"
                                   % (signal.name, frame.arbitration_id.id))
                continue
            compared += 1
            facts = [
                ("bits", sorted(bits_of(signal)), sorted(bits_of(theirs))),
                ("signed", bool(signal.is_signed), bool(theirs.is_signed)),
                ("unit", signal.unit or "", theirs.unit or ""),
            ]
            if int(signal.size) > 8:
                facts.append(("little-endian", bool(signal.is_little_endian), bool(theirs.is_little_endian)))
            for name, got, wanted in facts:
                if got != wanted:
                    differences.append("%s %s: %r, the original %r" % (signal.name, name, got, wanted))
            for name in ("factor", "offset", "min", "max"):
                got, wanted = getattr(signal, name), getattr(theirs, name)
                if not close(got, wanted):
                    differences.append("%s %s: %s, the original %s" % (signal.name, name, got, wanted))
    print("compared %d signals" % compared)
    for line in differences:
        print(line)
    return 1 if differences else 0


def decode(path, identifier, data):
    db = load(path)
    wanted = int(identifier, 16)
    for frame in db.frames:
        if frame.arbitration_id.id == wanted:
            print("length %d%s" % (frame.size, " fd" if frame.is_fd else ""))
            real = bytearray.fromhex(data)
            if len(real) < frame.size:
                print("Wrong data size: %d instead of %d bytes" % (len(real), frame.size))
                return 1
            decoded = frame.decode(real[:frame.size])
            for name in sorted(decoded):
                print("%s=%s" % (name, format(float(decoded[name].phys_value), "g")))
            return 0
    print("no frame %s" % identifier)
    return 1


def names(path):
    db = load(path, "utf-8")
    for ecu in db.ecus:
        print("node %s" % ecu.name)
    for frame in db.frames:
        print("frame %X %s" % (frame.arbitration_id.id, frame.name))
        for signal in frame.signals:
            print(" signal %s %s" % (signal.name, signal.comment or ""))
    return 0


def main(argv):
    if len(argv) == 5 and argv[1] == "decode":
        return decode(argv[2], argv[3], argv[4])
    if len(argv) == 3 and argv[1] == "names":
        return names(argv[2])
    if len(argv) == 3 and argv[1] == "write":
        return write(argv[2])
    if len(argv) == 4 and argv[1] == "compare":
        return compare(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
