#!/bin/sh
# A program telnetd runs on the pty instead of login (the pty turns "\n" into CR LF).
printf 'HELLO from test program\ntype something: '
read line
printf 'you said: %s\n' "$line"
