"""Parses a message with Python's email package and writes the decoded bytes of every leaf
part to OUTDIR/<n>.bin. Prints one line per leaf part: n, content type, charset, file name,
transfer encoding (tab-separated), after a first line with the root's content type.

usage: mime_parts.py MESSAGE OUTDIR [--unstuff]
--unstuff removes the SMTP dot-stuffing first, as a receiving server does.
"""

import email
import os
import re
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if "--unstuff" in sys.argv[3:]:
        data = re.sub(rb"(^|\r\n)\.", rb"\1", data)
    message = email.message_from_bytes(data)
    out = sys.stdout.buffer
    out.write(message.get_content_type().encode() + b"\n")
    n = 0
    for part in message.walk():
        if part.is_multipart():
            continue
        n += 1
        with open(os.path.join(sys.argv[2], "%d.bin" % n), "wb") as f:
            f.write(part.get_payload(decode=True) or b"")
        name = part.get_filename() or ""
        fields = [str(n), part.get_content_type(), part.get_content_charset() or "",
                  name, part.get("Content-Transfer-Encoding", "")]
        out.write("\t".join(fields).encode("utf-8", "surrogateescape") + b"\n")


if __name__ == "__main__":
    main()
