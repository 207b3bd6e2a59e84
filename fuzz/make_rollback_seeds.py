#!/usr/bin/env python3
"""Writes the seeds of the `rollback` target into fuzz/corpus/rollback/:
a small table and the rollback file a group beside it leaves, in the
states the reader tells apart. Each seed is the table's length (4 bytes,
little-endian), the table, then the rollback file."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "rollback")
WIDTH = 12
HEADER = 32 + 32 + 1
LENGTH = 1 + WIDTH


def record(name):
    return b" " + name.encode().ljust(WIDTH)


def table(names, count=None, slack=b""):
    count = len(names) if count is None else count
    head = struct.pack("<B3sIHH20x", 3, b"\x7e\x0c\x0e", count, HEADER, LENGTH)
    field = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([WIDTH, 0]) + b"\0" * 14
    return head + field + b"\r" + b"".join(record(n) for n in names) + b"\x1a" + slack


def fnv(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


PUTTING_BACK, SLOT_TURN = 0xBAC4F11E0DDBA11F, 0x51075EA1ED57A3B5


def rollback(old_table, count, new_count, records, mark=0, put_back_step=None):
    """The file of a group; with `put_back_step`, in this build's layout
    (two progress slots after the mark), marked as being put back with the
    put-back that far."""
    counted = HEADER + count * LENGTH
    tail = old_table[counted:]
    body = struct.pack("<IIIQI", HEADER, LENGTH, count, len(old_table), len(tail)) + tail
    body += struct.pack("<II", new_count, len(records))
    for index, old, new in records:
        body += struct.pack("<IB", index, 1 if old else 0) + (old or b"") + new
    digest = fnv(body)
    if put_back_step is None:
        return b"CWROLLB3" + struct.pack("<Q", mark) + body + struct.pack("<Q", digest)
    slot = struct.pack("<IIqq", 2, put_back_step, len(old_table), 0)
    slot += struct.pack("<Q", fnv(slot) ^ digest ^ SLOT_TURN)
    return (b"CWROLLB4" + struct.pack("<Q", digest ^ PUTTING_BACK) + bytes(32) + slot + body +
            struct.pack("<Q", digest))


def seed(name, dbf, file):
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(struct.pack("<I", len(dbf)) + dbf + file)


def main():
    os.makedirs(OUT, exist_ok=True)
    names = ["ZHANGSANFENG", "LISI", "WANGWU", "ZHAOLIU"]
    old = table(names)
    group = [(1, record(names[1]), record("NEW1")), (2, record(names[2]), record("NEW2")),
             (4, None, record("ADDED"))]
    kept = rollback(old, 4, 5, group)
    cut = record("NEW2")[:6] + record(names[2])[6:]
    seed("group-cut-short.bin", table([names[0], "NEW1", cut.decode()[1:].strip(), names[3]]), kept)
    seed("group-whole.bin", table([names[0], "NEW1", "NEW2", names[3], "ADDED"]), kept)
    seed("group-not-begun.bin", old, kept)
    seed("another-program-wrote.bin", table([names[0], "ZHAN", "NEW2", names[3]]), kept)
    seed("file-cut-while-written.bin", old, kept[:len(kept) // 2])
    damaged = bytearray(kept)
    damaged[8] ^= 1
    seed("damaged-mark.bin", table([names[0], "NEW1", names[2], names[3]]), bytes(damaged))
    crafted = rollback(old, 5000, 0xFFFFFFFF, group)
    seed("crafted-counts.bin", old, crafted)
    slack = table(names, slack=b"S" * 64)
    whole = table(names + ["ADDED"])[:-1]
    whole = whole[:4] + struct.pack("<I", 5) + whole[8:] + b"\x1a" + (b"S" * 64)[LENGTH:]
    seed("appends-over-slack.bin", whole, rollback(slack, 4, 5, [(4, None, record("ADDED"))]))
    seed("zeroed-file.bin", old, bytes(len(kept)))
    seed("put-back-cut-short.bin", table([names[0], names[1], "NEW2", names[3], "ADDED"]),
         rollback(old, 4, 5, group, put_back_step=1))


if __name__ == "__main__":
    main()
