#!/usr/bin/env python3
"""Writes a C++ source with every string and character literal spelled out as code page 932
octal escapes, for compilers that cannot turn UTF-8 literals into code page 932 themselves
(clang has no -fexec-charset). Comments lose their non-ASCII characters; code is unchanged.
The game's texts live in one source (common/texts.cpp); this is run on that file alone.

    sjis_sources.py SOURCE OUT
"""
import os
import sys


def segments(text):
    """Splits C++ text into (kind, text) pieces: 'code', 'comment', 'literal' (with its quotes)
    and 'u8' (a u8 literal, which stays UTF-8)."""
    i, n, start = 0, len(text), 0
    while i < n:
        c = text[i]
        if text.startswith('//', i) or text.startswith('/*', i):
            if start < i:
                yield 'code', text[start:i]
            if text[i + 1] == '/':
                end = text.find('\n', i)
                end = n if end < 0 else end
            else:
                end = text.find('*/', i + 2)
                end = n if end < 0 else end + 2
            yield 'comment', text[i:end]
            i = start = end
        elif c in '"\'':
            utf8 = text[max(0, i - 2):i] == 'u8'
            if start < i:
                yield 'code', text[start:i]
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            yield ('u8' if utf8 else 'literal'), text[i:j + 1]
            i = start = j + 1
        else:
            i += 1
    if start < n:
        yield 'code', text[start:]


def escape(body, encoding):
    return ''.join(ch if ord(ch) < 0x80 else ''.join('\\%03o' % b for b in ch.encode(encoding)) for ch in body)


def convert(text):
    out = []
    for kind, piece in segments(text):
        if kind == 'comment':
            out.append(''.join(ch if ord(ch) < 0x80 else '?' for ch in piece))
        elif kind == 'literal':
            out.append(escape(piece, 'cp932'))
        elif kind == 'u8':
            out.append(escape(piece, 'utf-8'))
        else:
            out.append(piece)
    return ''.join(out)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, encoding='utf-8') as fh:
        text = convert(fh.read())
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    with open(dst, 'w', encoding='ascii') as fh:
        fh.write(text)


if __name__ == '__main__':
    main()
