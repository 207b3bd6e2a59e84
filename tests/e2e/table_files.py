"""The card-holder table's files as journeys write and read them, straight
and with an independent dBASE reader."""
import struct


def write_records(dbf, records):
    """Replaces the records of a copy of the stock table: each record is a
    list of (byte offset in the record, text) written in GBK, every other
    byte blank, no pictures."""
    data = bytearray(dbf.read_bytes())
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    del data[header_length:]
    for texts in records:
        record = bytearray(b" " * record_length)
        for offset, text in texts:
            encoded = text.encode("gbk")
            record[offset:offset + len(encoded)] = encoded
        data += record
    data += b"\x1a"
    struct.pack_into("<I", data, 4, len(records))
    dbf.write_bytes(bytes(data))


def whole_memo_values():
    """dbfread cuts a binary memo value at its first 0x1F byte (a text end
    mark of other memo files): read each as long as its block header says."""
    import dbfread.memo

    class Whole(dbfread.memo.DB4MemoFile):
        def __getitem__(self, index):
            if index <= 0:
                return None
            self._seek(index * 512)
            return self.file.read(dbfread.memo.DB4MemoHeader.read(self.file).length - 8)

    dbfread.memo.DB4MemoFile = Whole
