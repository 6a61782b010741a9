#!/usr/bin/python3
# Python's email package on the benchmark message: parse and write it again, and
# decode its base64 attachment.   mime_python.py MESSAGE
import email
import sys
import time
from email import policy

with open(sys.argv[1], 'rb') as f:
    data = f.read()
t0 = time.perf_counter()
msg = email.message_from_bytes(data, policy=policy.compat32)
out = msg.as_bytes()
t1 = time.perf_counter()
payload = None
for part in msg.walk():
    if part.get('Content-Transfer-Encoding', '').lower() == 'base64':
        payload = part.get_payload(decode=True)
t2 = time.perf_counter()
print('python_parse_encode_seconds %.6f' % (t1 - t0))
print('python_base64_decode_seconds %.6f' % (t2 - t1))
print('python_identical %s' % ('yes' if out == data else 'no'))
print('python_attachment_bytes %d' % len(payload or b''))
