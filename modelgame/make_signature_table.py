#!/usr/bin/env python3
"""Writes sites/signature_table.cpp from the output of the dump_signatures executable.

Usage: wine dump_signatures.exe > dump.txt
       python3 modelgame/make_signature_table.py dump.txt > sites/signature_table.cpp

Each pattern is printed one instruction per line (decoded with the cross binutils' objdump), its
masked bytes set to 0, with the offset from the site and what every masked run is.
"""
import re
import subprocess
import sys
import tempfile

OBJDUMP = "i686-w64-mingw32-objdump"

# Entry name -> (site variable, what the site holds), in the order of the table.
ENTRIES = [
    ("AwardSkillXp", "AwardSkillXpSite", "the award routine, whole, up to its RET 18h"),
    ("RaiseSkillLevels", "RaiseSkillLevelsSite", "the raise routine's entry"),
    ("XpForwarder", "XpForwarderSite", "the forwarding routine, to two bytes into its RET 10h"),
    ("FormulaClamp", "FormulaClampSite", "the clamp of formula values, whole"),
    ("SkillMaxTest", "SkillMaxTestSite", "the Sneak test inside its routine"),
    ("PerkAwardOlder", "PerkAwardSite", "the older perk-point award: the level-up routine, whole"),
    ("PerkAwardNewer", "PerkAwardSite", "the newer perk-point award, to two bytes into its store"),
    ("LevelUpGains", "LevelUpGainsSite", "the level-up gains routine's first 144 bytes"),
    ("EnchantMagnitude", "EnchantMagnitudeSite", "the magnitude's Enchanting read, to its routine's end"),
    ("EnchantCharges", "EnchantChargesSite", "the charges' Enchanting read, to its routine's end"),
    ("ActorLevel", "ActorLevelFn", "the actor-level routine's first instruction"),
    ("StatGetter", "StatGetterSite", "the stat getter, whole"),
]


def read_dump(path):
    patterns = {}
    current = None
    for line in open(path):
        words = line.split()
        if not words:
            continue
        if words[0] == "pattern":
            current = {"site": int(words[2], 16), "length": int(words[3]), "masked": []}
            patterns[words[1]] = current
        elif words[0] == "bytes":
            current["bytes"] = [int(w, 16) for w in words[1:]]
        elif words[0] == "masked":
            current["masked"].append((int(words[1]), int(words[2]), " ".join(words[3:])))
    return patterns


def decode(code):
    """Returns (offset, size, text) for each instruction of the code."""
    with tempfile.NamedTemporaryFile(suffix=".bin") as f:
        f.write(bytes(code))
        f.flush()
        out = subprocess.run([OBJDUMP, "-D", "-b", "binary", "-mi386", "-M", "intel", f.name],
                             check=True, capture_output=True, text=True).stdout
    instructions = []
    for line in out.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$", line)
        if not m:
            continue
        offset = int(m.group(1), 16)
        size = len(m.group(2).split())
        text = re.sub(r"\s+", " ", m.group(3)).strip()
        if instructions and not text:  # a continuation line of a long instruction
            o, s, t = instructions[-1]
            instructions[-1] = (o, s + size, t)
            continue
        instructions.append((offset, size, text))
    return instructions


def lines_of(name, entry):
    length = entry["length"]
    mask = [0xFF] * length
    for offset, count, _ in entry["masked"]:
        for i in range(offset, offset + count):
            mask[i] = 0
    code = [b & m for b, m in zip(entry["bytes"][:length], mask)] + entry["bytes"][length:]
    rows = []
    for offset, size, text in decode(code):
        if offset >= length:
            break
        covered = min(size, length - offset)
        notes = [what for o, c, what in entry["masked"] if offset <= o < offset + size]
        comment = text
        if notes:  # the operand shown is the masked 0, not the model's value
            comment = re.sub(r"ds:0x0\b", "ds:[address]", comment)
            if re.match(r"(call|j[a-z]+) ", comment) and size >= 5:
                comment = re.sub(r"0x[0-9a-f]+$", "rel32", comment)
        if covered < size:  # the rest of the instruction lies beyond the pattern
            comment = f"first {covered} bytes of: " + re.sub(r"ds:0x[0-9a-f]{6,}", "ds:[address]", text)
        if notes:
            comment += "; masked: " + ", ".join(notes)
        rows.append((offset, code[offset:offset + covered], mask[offset:offset + covered], comment))
    return rows, length - sum(1 for m in mask if m == 0)


def array(name, rows, column):
    out = [f"constexpr std::uint8_t {name}[] = {{"]
    for offset, code, mask, comment in rows:
        values = code if column == 0 else mask
        body = " ".join(f"0x{v:02X}," for v in values)
        out.append(f"    {body:<40} // +0x{offset:03X} {comment if column == 0 else ''}".rstrip())
    out.append("};")
    return out


def main():
    patterns = read_dump(sys.argv[1])
    out = [
        "// The masked byte patterns of the game sites, in the order the scan tries them. They describe",
        "// the model of the game's code (modelgame/), written by modelgame/make_signature_table.py from",
        "// the output of the dump_signatures executable: one instruction per line, masked bytes 0.",
        '#include "sites/signature_table.h"',
        "",
        '#include "sites/game_sites.h"',
        "",
        "namespace drav {",
        "",
        "namespace {",
        "",
    ]
    for name, site, what in ENTRIES:
        rows, significant = lines_of(name, patterns[name])
        length = patterns[name]["length"]
        out.append(f"// {site}: {what}; {length} bytes, {significant} significant.")
        out += array(f"{name}Pattern", rows, 0)
        out += array(f"{name}Mask", rows, 1)
        out.append(f"static_assert(sizeof({name}Pattern) == {length} && sizeof({name}Mask) == {length});")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const std::array<Signature, SignatureCount> SignatureTable{{")
    for name, site, _ in ENTRIES:
        out.append(f"    {{{name}Pattern, {name}Mask, sizeof({name}Pattern), &{site}}},")
    out.append("}};")
    out.append("")
    out.append("}  // namespace drav")
    print("\n".join(out))


if __name__ == "__main__":
    main()
