#!/bin/sh
# A program telnetd runs on the pty instead of login (the pty turns "\n" into CR LF).
printf 'HELLO from test program\ntype something: '
read line
printf 'you said: %s\n' "$line"
# telnetd closes the connection as soon as its program has ended, and what the program
# wrote that telnetd had not yet read from the pty is lost: stay until the client, having
# read the answer, types "bye". Other lines are ignored (a line end typed once the client
# agreed to binary mode comes as CR LF, two line ends on the pty).
while read line && [ "$line" != bye ]; do :; done
