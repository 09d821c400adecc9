#pragma once
// Test helper: files that carry a version block written by an independent writer (Python), so
// that the reader is checked against the published layout rather than against our own writer.
// The block goes into the ELF section ".zpversion" of a copy of a system program (objcopy), or
// into the resource section of a minimal PE file.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace VersionBlockWriter {

// Python: block(desc) builds the bytes from a JSON description:
//   {"file": [1,2,3,4], "product": [...], "flags": 3, "mask": 63, "os": 0x40004, "type": 1,
//    "date": [ms, ls], "tables": {"040504E2": {"CompanyName": "..."}}, "translations": [[0x405, 0x4e2]],
//    "raw_translation": "hex" (overrides translations), "no_var": true}
// and writes it as an ELF section (argv "elf" src dst), as the only section of a minimal ELF file
// (argv "elf32"/"elf64" dst) or as a PE resource (argv "pe" dst).
inline const char *cScript = R"PY(
import json, struct, subprocess, sys

def text(s):
    return s.encode('utf-16-le') + b'\0\0'

def pad(b):
    return b + b'\0' * (-len(b) % 4)

def node(key, value, is_text, children=()):
    body = pad(b'\0' * 6 + text(key)) + value
    for c in children:
        body = pad(body) + c
    vlen = len(value) // 2 if is_text else len(value)
    return struct.pack('<HHH', len(body), vlen, 1 if is_text else 0) + body[6:]

def block(d):
    fv = d.get('file', [0, 0, 0, 0]); pv = d.get('product', fv)
    fixed = struct.pack('<13I', 0xFEEF04BD, 0x10000,
                        (fv[0] << 16) | fv[1], (fv[2] << 16) | fv[3],
                        (pv[0] << 16) | pv[1], (pv[2] << 16) | pv[3],
                        d.get('mask', 0x3F), d.get('flags', 0), d.get('os', 0x40004),
                        d.get('type', 1), 0, d.get('date', [0, 0])[0], d.get('date', [0, 0])[1])
    children = []
    tables = [node(k, b'', True, [node(n, text(v), True) for n, v in t.items()])
              for k, t in d.get('tables', {}).items()]
    if tables:
        children.append(node('StringFileInfo', b'', True, tables))
    if not d.get('no_var'):
        if 'raw_translation' in d:
            tr = bytes.fromhex(d['raw_translation'])
        else:
            tr = b''.join(struct.pack('<HH', l, c) for l, c in d.get('translations', []))
        children.append(node('VarFileInfo', b'', True, [node('Translation', tr, False)]))
    return node('VS_VERSION_INFO', fixed, False, children)

def pe(data):
    # DOS header, PE header, PE32+ optional header, one section ".rsrc" at RVA 0x1000 holding the
    # resource tree type 16 -> name 1 -> language 0x405 -> data.
    def directory(entries):
        return struct.pack('<IIHHHH', 0, 0, 0, 0, 0, len(entries)) + b''.join(
            struct.pack('<II', i, o) for i, o in entries)
    d1 = 0; d2 = 24; d3 = 48; entry = 72; payload = 88
    rsrc = (directory([(16, 0x80000000 | d2)]) + directory([(1, 0x80000000 | d3)])
            + directory([(0x405, entry)]) + struct.pack('<IIII', 0x1000 + payload, len(data), 0, 0))
    assert len(rsrc) == payload
    rsrc = pad(rsrc + data)
    rsrc += b'\0' * (-len(rsrc) % 0x200)
    dos = b'MZ' + b'\0' * 58 + struct.pack('<I', 64)
    opt = bytearray(240)
    struct.pack_into('<H', opt, 0, 0x20B)
    struct.pack_into('<I', opt, 108, 16)
    struct.pack_into('<II', opt, 112 + 2 * 8, 0x1000, len(rsrc))
    coff = b'PE\0\0' + struct.pack('<HHIIIHH', 0x8664, 1, 0, 0, 0, len(opt), 0x22)
    sec = b'.rsrc\0\0\0' + struct.pack('<IIIIIIHHI', len(rsrc), 0x1000, len(rsrc), 0x200, 0, 0, 0, 0, 0x40000040)
    head = dos + coff + bytes(opt) + sec
    return head + b'\0' * (0x200 - len(head)) + rsrc

def tiny_elf(data, is64):
    # Header, section names, the version section and three section headers; nothing else.
    names = b'\0.shstrtab\0.zpversion\0'
    ehsize, shentsize = (64, 64) if is64 else (52, 40)
    names_off = ehsize
    blk_off = (names_off + len(names) + 3) & ~3
    sh_off = (blk_off + len(data) + 7) & ~7
    def sh(name, typ, off, size, align):
        if is64:
            return struct.pack('<IIQQQQIIQQ', name, typ, 0, 0, off, size, 0, 0, align, 0)
        return struct.pack('<IIIIIIIIII', name, typ, 0, 0, off, size, 0, 0, align, 0)
    shdrs = sh(0, 0, 0, 0, 0) + sh(1, 3, names_off, len(names), 1) + sh(11, 1, blk_off, len(data), 4)
    ident = b'\x7fELF' + bytes([2 if is64 else 1, 1, 1, 0]) + b'\0' * 8
    if is64:
        hdr = ident + struct.pack('<HHIQQQIHHHHHH', 2, 62, 1, 0, 0, sh_off, 0, ehsize, 0, 0, shentsize, 3, 1)
    else:
        hdr = ident + struct.pack('<HHIIIIIHHHHHH', 2, 3, 1, 0, 0, sh_off, 0, ehsize, 0, 0, shentsize, 3, 1)
    out = bytearray(hdr) + names
    out += b'\0' * (blk_off - len(out)) + data
    out += b'\0' * (sh_off - len(out)) + shdrs
    return bytes(out)

desc = json.loads(sys.argv[2])
data = block(desc)
if sys.argv[1] in ('elf32', 'elf64'):
    open(sys.argv[3], 'wb').write(tiny_elf(data, sys.argv[1] == 'elf64'))
elif sys.argv[1] == 'elf':
    open(sys.argv[4] + '.blk', 'wb').write(data)
    subprocess.run(['objcopy', '--add-section', '.zpversion=' + sys.argv[4] + '.blk',
                    '--set-section-flags', '.zpversion=readonly', sys.argv[3], sys.argv[4]], check=True)
else:
    open(sys.argv[3], 'wb').write(pe(data))
)PY";

// Runs the writer; returns the error output when it fails, empty on success.
inline QString Run(const QStringList &Args)
{
    QProcess P;
    P.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(cScript)} + Args);
    if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
        return QStringLiteral("python3 failed: ") + QString::fromUtf8(P.readAllStandardError());
    return {};
}

// An ELF program (a copy of SourceElf) with the described block in its ".zpversion" section.
inline QString WriteElf(const QByteArray &Json, const QString &SourceElf, const QString &Target)
{
    return Run({QStringLiteral("elf"), QString::fromUtf8(Json), SourceElf, Target});
}

// A minimal PE file whose version resource is the described block.
inline QString WritePe(const QByteArray &Json, const QString &Target)
{
    return Run({QStringLiteral("pe"), QString::fromUtf8(Json), Target});
}

} // namespace VersionBlockWriter
