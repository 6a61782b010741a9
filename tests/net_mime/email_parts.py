#!/usr/bin/python3
# The leaf parts of a message as Python's email package reads them:
#   email_parts.py MESSAGE OUTDIR
# writes OUTDIR/parts.txt, one line per leaf part ("<content type> <payload file>", or
# "-" for a message/* part), and OUTDIR/part-<n>.bin with the decoded payload.
import email
import os
import sys
from email import policy

source, outdir = sys.argv[1:3]
with open(source, 'rb') as f:
    msg = email.message_from_binary_file(f, policy=policy.compat32)


def leaves(m):
    if m.get_content_maintype() == 'multipart' and m.is_multipart():
        for p in m.get_payload():
            yield from leaves(p)
    else:
        yield m


lines = []
for n, part in enumerate(leaves(msg)):
    if part.get_content_maintype() == 'message':
        lines.append(part.get_content_type() + ' -')
        continue
    name = 'part-%d.bin' % n
    with open(os.path.join(outdir, name), 'wb') as f:
        f.write(part.get_payload(decode=True) or b'')
    lines.append(part.get_content_type() + ' ' + name)
with open(os.path.join(outdir, 'parts.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
