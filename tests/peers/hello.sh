#!/bin/sh
# A program telnetd runs on the pty instead of login.
printf 'HELLO from test program\r\ntype something: '
read line
printf 'you said: %s\r\n' "$line"
