#!/usr/bin/env python3
"""Copies C++ sources with every string and character literal written out as code page 932
octal escapes, for compilers that cannot turn UTF-8 literals into code page 932 themselves
(clang has no -fexec-charset). Comments lose their non-ASCII characters; code is unchanged.

    sjis_sources.py SOURCE_ROOT OUT_ROOT DIR...
"""
import os
import sys


def escape_literal(body):
    """A literal's UTF-8 text to ASCII, non-ASCII characters as code page 932 octal escapes."""
    out = []
    for ch in body:
        if ord(ch) < 0x80:
            out.append(ch)
        else:
            out.append(''.join('\\%03o' % b for b in ch.encode('cp932')))
    return ''.join(out)


def convert(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(''.join(ch if ord(ch) < 0x80 else '?' for ch in text[i:end]))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(''.join(ch if ord(ch) < 0x80 else '?' for ch in text[i:end]))
            i = end
        elif c in '"\'':
            # u8 literals stay UTF-8: emit their bytes as escapes of the UTF-8 encoding.
            utf8 = text[max(0, i - 2):i] == 'u8'
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            body = text[i + 1:j]
            if utf8:
                body = ''.join(ch if ord(ch) < 0x80 else ''.join('\\%03o' % b for b in ch.encode('utf-8'))
                               for ch in body)
            else:
                body = escape_literal(body)
            out.append(c + body + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def main():
    src, dst, dirs = sys.argv[1], sys.argv[2], sys.argv[3:]
    for d in dirs:
        for root, _, files in os.walk(os.path.join(src, d)):
            for f in files:
                if not f.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(root, f)
                target = os.path.join(dst, os.path.relpath(path, src))
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(path, encoding='utf-8') as fh:
                    text = convert(fh.read())
                old = None
                if os.path.exists(target):
                    with open(target, encoding='ascii', errors='replace') as fh:
                        old = fh.read()
                if old != text:
                    with open(target, 'w', encoding='ascii') as fh:
                        fh.write(text)


if __name__ == '__main__':
    main()
