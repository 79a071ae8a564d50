#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/: a few frames, request scripts and small
real files (the device, card and language files come from tests/fixtures and resources/lang).
Run it again after changing it; the fuzzers never write into these folders (fuzz.sh copies
them into a scratch folder)."""

import shutil
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
CORPUS = HERE / "corpus"
STX, ETX = 0x02, 0x03


def bcd(value, count=2):
    digits = f"{value:0{2 * count}d}"
    return bytes(0x30 + 16 * int(digits[i]) + int(digits[i + 1]) for i in range(0, len(digits), 2))


def checksum(data):
    total = sum(data) % 256
    return total + 0x30 if total < 0x30 else total


def frame(code, payload):
    body = bytes([STX, code]) + bcd(len(payload)) + payload
    return body + bytes([checksum(body), ETX])


def stuffed(code, payload):
    out = bytearray([STX])
    for b in bytes([code]) + bcd(len(payload)) + payload:
        out.append(b)
        if b in (STX, ETX):
            out.append(b)
    out.append(checksum(out))
    out.append(ETX)
    return bytes(out)


def card(number):
    return bcd(number, 4)


# Replies as the door station sends them (code, payload).
REPLIES = [
    (0xB0, b"0"),
    (0xB0, b"1"),
    (0x37, b"0KV450-V2  "),
    (0x36, b"00Tower Nine"),
    (0x36, b"03\x30[0102]Resident"),
    (0x36, b"02" + b"2S04S12---" + bytes([0xFF] * 34)),
    (0x31, b"0" + bcd(30, 1) + bcd(40, 1) + bcd(30, 1) + bcd(60, 1) + b"\x31\x31\x31\x30\x31"),
    (0x34, b"0" + b"1217654321" + b"KV450-HW-V2.1  V2.05   KV450-V2  "),
    (0x91, b"0\x31\x02\x03\x35\x40\x41"),
    (0x95, b"0\x31\x31\x33\x40"),
    (0x97, b"0\x31\x30"),
    (0xC0, b"01" + bytes([0x30, 0x45]) + card(12345678) + card(87654321)),
    (0xC1, b"0\x31" + card(6) + b"\x30\x31"),
    (0xC2, b"01"),
    (0xC8, b"0\x30\x31\x53\x75"),
    (0xC9, b"00"),
]

# Requests as the PC sends them (code, payload), for the simulator's engine.
REQUESTS = [
    (0x37, b"0"),
    (0x31, b"0"),
    (0x34, b"0"),
    (0x30, b"0" + bcd(30, 1) + bcd(40, 1) + bcd(30, 1) + bcd(60, 1) + b"\x31\x31\x31\x30\x31"),
    (0x32, b"0\x3c\x41654321"),
    (0x33, b"02" + b"2S04S12---" + bytes([0xFF] * 34)),
    (0x33, b"03\x30[0102]Resident"),
    (0x36, b"00\xd1"),
    (0x36, b"03\x30"),
    (0x90, b"01"),
    (0x90, b"00"),
    (0x95, b"0\x31"),
    (0x97, b"0\x31"),
    (0xC0, b"0"),
    (0xC2, b"0"),
    (0xC3, b"0\x31" + card(6)),
    (0xC4, b"0\x31" + card(6) + b"\x30\x31"),
    (0xC5, b"0" + card(12345678)),
    (0xC6, b"0" + card(87654321)),
    (0xC7, b"0\x31" + card(42) + b"\x30\x30"),
    (0xC8, b"0"),
    (0xC9, b"0"),
]

REPLY_CODES = [0x31, 0x34, 0x36, 0x37, 0x91, 0x95, 0x96, 0x97,
               0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9]


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def copy(target, source, prefix=b""):
    write(target, source.name, prefix + source.read_bytes())


def script_request(code, payload):
    # Opcode 1: a request frame (code, length, payload); opcode 2 with 0x40: 256 ms pass.
    return bytes([1, code, len(payload)]) + payload + bytes([2, 0x40])


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    fixtures = ROOT / "tests" / "fixtures"

    stream = b"\x0b" + b"".join(stuffed(c, p) for c, p in REPLIES[:6]) + b"\xff\x00"
    write("fuzz_frame_assembler", "replies", stream)
    write("fuzz_frame_assembler", "pc_frames", frame(0xB1, b"0") + frame(0x37, b"0"))
    write("fuzz_frame_assembler", "stuffed_trace", stuffed(0x91, b"0\x31\x02\x03\x35\x40\x41"))
    write("fuzz_frame_assembler", "bad_checksum", frame(0x37, b"0KV450")[:-2] + b"\x31\x03")

    for i, (code, payload) in enumerate(REPLIES):
        write("fuzz_stuffed_frame", f"reply_{i:02d}_{code:02X}", bytes([code]) + payload)
        index = REPLY_CODES.index(code) if code in REPLY_CODES else None
        if index is not None:
            write("fuzz_parse_reply", f"reply_{i:02d}_{code:02X}", bytes([index]) + payload)

    for name in ["read_ok.ddx", "layout_entries.ddx", "layout_fresh.ddx", "read_utf8_nobom.ddx",
                 "read_utf16be_bom.ddx", "read_lf_only.ddx"]:
        copy("fuzz_device_file", fixtures / "device" / name)
    for name in ["layout_cards_two.acd", "layout_cards_empty.acd", "cards_duplicates.acd",
                 "cards_missing_attrs.acd"]:
        copy("fuzz_card_file", fixtures / "device" / name)

    write("fuzz_settings", "config.xml",
          b'<Root>\r\n  <ComPort PortNum="1" BaudRate="9615" Device="/dev/ttyUSB0"/>\r\n'
          b'  <Language Language="DEU" CodePage="windows-1252"/>\r\n</Root>\r\n')
    write("fuzz_settings", "plain.xml",
          b'<Root>\r\n  <ComPort PortNum="3" BaudRate="9615"/>\r\n'
          b'  <Language Language="RUS"/>\r\n</Root>\r\n')
    write("fuzz_settings", "escaped.xml",
          b'<?xml version="1.0"?><Root><ComPort PortNum=" 7" Device="a&amp;b&#9;c"/>'
          b'<!-- c --><Language Language="chs" CodePage="GBK"/></Root>')

    # The first byte picks the language: 0 ENU, 1 CHS, 2 CHT, 3 DEU, 8 RUS, 9 TRK, 10 SKY.
    lang = fixtures / "lang"
    for selector, name in [(3, "cp1252_nobom.DEU"), (8, "cp1251_nobom.RUS"),
                           (10, "cp1250_nobom.SKY"), (3, "utf8_bom.DEU"),
                           (3, "utf16le_bom.DEU"), (3, "utf16be_bom.DEU"), (3, "rules.DEU")]:
        copy("fuzz_language_file", lang / name, bytes([selector]))
    copy("fuzz_language_file", ROOT / "resources" / "lang" / "Language.DEU", bytes([3]))
    write("fuzz_language_file", "gbk", bytes([1]) + "APP_Title=配置\r\nLanguage1=中文\r\n".encode("gbk"))
    write("fuzz_language_file", "big5", bytes([2]) + "APP_Title=設定\nLanguage2=中文\n".encode("big5"))
    write("fuzz_language_file", "cp1254", bytes([9]) + "APP_Title=Yapılandırma\r".encode("cp1254"))

    lines = [f"{100 + n} Resident {n}" for n in range(1, 33)]
    write("fuzz_namelist_text", "full.txt", ("\r\n".join(lines) + "\r\n").encode("cp1252"))
    write("fuzz_namelist_text", "short.txt", b"101 M\xfcller\r\n \r\n1234567890 A name of twenty ch\n")
    write("fuzz_namelist_text", "utf8_bom.txt", "\ufeff101 Zoë\r\n102 Łukasz\r\n".encode("utf-8"))
    write("fuzz_namelist_text", "utf16.txt", "\ufeff101 A\r\n102 B\r\n".encode("utf-16-le"))
    write("fuzz_namelist_csv", "comma.csv", b"Room No.,Name\r\n101,Smith\r\n102,\"Lee, Ann\"\r\n")
    write("fuzz_namelist_csv", "semicolon.csv", b"101;Smith\n\"1\"\"A\";\"B\"\n\"1\",\"A\r\nB\"\r\n")
    write("fuzz_namelist_csv", "utf8_bom.csv", "\ufeff101,Zoë,x,y\r\n".encode("utf-8"))

    write("fuzz_card_csv", "cards.csv",
          b"Card No.,User Code,Owner\r\n00000001,01,Smith\r\n16777214,32,\"Lee, Ann\"\r\n")
    write("fuzz_card_csv", "semicolon.csv", "\ufeff00000042;;Zoë\n00001000;05;\"a\"\"b\"\n".encode())
    write("fuzz_card_csv", "noheader.csv", b"12345678,00,\r\n87654321,07,x\r\n")

    write("fuzz_sim_engine", "poll", bytes([0, 0x0A, 2, 0x10]))
    for code, payload in REQUESTS:
        write("fuzz_sim_engine", f"request_{code:02X}_{len(payload)}", script_request(code, payload))
    write("fuzz_sim_engine", "trace_on",
          script_request(0x90, b"01") + bytes([3, 8, 1]) + bytes([2, 0xFF] * 4) +
          script_request(0x90, b"00"))
    write("fuzz_sim_engine", "faults",
          bytes([3, 2, 1]) + script_request(0x37, b"0") + bytes([3, 1, 1]) +
          script_request(0x31, b"0") + bytes([3, 5, 2, 3, 4, 1]) + script_request(0xC0, b"0"))
    write("fuzz_sim_engine", "cards",
          b"".join(script_request(c, p) for c, p in REQUESTS if c >= 0xC0))


if __name__ == "__main__":
    main()
