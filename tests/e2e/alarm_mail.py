"""Reads one received alarm mail with Python's email package and prints what a mail reader
shows: the decoded Subject, the sender's and recipient's display names and addresses, and
every leaf part. Each leaf part's decoded bytes go to OUTDIR/<n>.bin.

usage: alarm_mail.py MESSAGE OUTDIR

Output lines are "name<TAB>value": subject, from_name, from_addr, to_name, to_addr, then one
"part<TAB>n<TAB>content type<TAB>charset<TAB>file name" per leaf part.
"""

import email
import email.header
import email.utils
import os
import sys


def decoded(value):
    """A header value as a reader shows it: encoded words decoded, and raw 8-bit bytes (the
    component writes its headers unencoded in the code page) read as CP949."""
    raw = (value or "").encode("ascii", "surrogateescape")
    if any(b >= 0x80 for b in raw):
        return raw.decode("cp949")
    return str(email.header.make_header(email.header.decode_header(raw.decode("ascii"))))


def header(message, name):
    for key, value in message.raw_items():
        if key.lower() == name:
            return decoded(value)
    return ""


def main():
    with open(sys.argv[1], "rb") as f:
        message = email.message_from_bytes(f.read())
    lines = [("subject", header(message, "subject"))]
    for field in ("from", "to"):
        name, addr = email.utils.parseaddr(header(message, field))
        lines.append((field + "_name", name))
        lines.append((field + "_addr", addr))
    n = 0
    for part in message.walk():
        if part.is_multipart():
            continue
        n += 1
        with open(os.path.join(sys.argv[2], "%d.bin" % n), "wb") as f:
            f.write(part.get_payload(decode=True) or b"")
        lines.append(("part", "%d\t%s\t%s\t%s" % (n, part.get_content_type(),
                                                  part.get_content_charset() or "",
                                                  part.get_filename() or "")))
    out = sys.stdout.buffer
    for name, value in lines:
        out.write(("%s\t%s\n" % (name, value)).encode("utf-8", "surrogateescape"))


if __name__ == "__main__":
    main()
