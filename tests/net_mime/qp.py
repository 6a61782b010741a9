#!/usr/bin/python3
# Quoted-printable with Python's quopri: qp.py encode|decode IN OUT
import quopri
import sys

mode, source, target = sys.argv[1:4]
with open(source, 'rb') as f:
    data = f.read()
out = quopri.encodestring(data) if mode == 'encode' else quopri.decodestring(data)
with open(target, 'wb') as f:
    f.write(out)
