"""Writes the benchmark pages of tools/bench/html-parse and html-layout into a folder:
newsletter.html (about 2 MB of nested newsletter tables) and plaintext.html (about 5 MB of
plain text wrapped as the message viewer wraps it, a line and "<BR>" per line); with the
argument "large" also newsletter20.html, the newsletter's offers ten times over."""
import os
import sys

out = sys.argv[1]
block = '''<TR><TD WIDTH="50%" VALIGN=top BGCOLOR="#FFFFFF">
<TABLE BORDER=1 CELLPADDING=4 CELLSPACING=0 WIDTH="100%">
<TR><TD BGCOLOR="#FFCC00"><FONT FACE="Verdana" SIZE=2><B>Angebot {n}: Gartenm&ouml;bel</B></FONT></TD></TR>
<TR><TD><IMG SRC="cid:img{n}@newsletter.example" WIDTH=120 HEIGHT=90 ALIGN=left HSPACE=4>
<FONT FACE="Verdana" SIZE=2>Tisch und vier St&uuml;hle aus Teak, wetterfest und pflegeleicht, mit
passenden Auflagen in drei Farben.<BR><B>nur 399,&#8364;</B> statt <STRIKE>549,&#8364;</STRIKE>
<A HREF="http://www.example.com/angebot?id={n}&amp;src=nl">Zum Angebot</A></FONT></TD></TR>
</TABLE></TD>
<TD WIDTH="50%" VALIGN=top><P>Lieferung innerhalb von <I>drei Werktagen</I>, frei Haus ab 50&nbsp;&#8364;.
<UL><LI>Teak aus nachhaltigem Anbau<LI>Zehn Jahre Garantie<LI>R&uuml;ckgabe binnen 30 Tagen</UL></TD></TR>
'''
head = ('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">\n<HTML><HEAD><TITLE>Newsletter</TITLE>'
        '</HEAD>\n<BODY BGCOLOR="#E8E8E8" TEXT="#333333">\n<TABLE WIDTH="100%" BORDER=0 CELLSPACING=0 '
        'CELLPADDING=0><TR><TD ALIGN=center>\n<TABLE WIDTH=600 BORDER=0 CELLSPACING=0 CELLPADDING=10>\n')
tail = '</TABLE>\n</TD></TR></TABLE>\n</BODY>\n</HTML>\n'
parts = [head]
size = len(head)
n = 0
while size < 2 * 1024 * 1024:
    n += 1
    b = block.format(n=n)
    parts.append(b)
    size += len(b)
parts.append(tail)
open(os.path.join(out, 'newsletter.html'), 'w', encoding='latin-1').write(''.join(parts))
if len(sys.argv) > 2 and sys.argv[2] == 'large':
    offers = parts[1:-1]
    large = [head] + offers * 10 + [tail]
    open(os.path.join(out, 'newsletter20.html'), 'w', encoding='latin-1').write(''.join(large))

words = ('Die Sitzung wurde um zehn Uhr er\xf6ffnet und der Vorsitzende begr\xfc\xdfte die Anwesenden '
         'zur Besprechung der Zahlen des ersten Quartals sowie der Planung f\xfcr den Sommer').split()
lines = ['<HTML>\r\n', '<BODY>\r\n']
size = 0
i = 0
while size < 5 * 1024 * 1024:
    line = ' '.join(words[(i + k) % len(words)] for k in range(11))
    if i % 7 == 6:
        line = ''
    lines.append(line + '<BR>\r\n')
    size += len(line) + 6
    i += 1
lines.append('</BODY>\r\n</HTML>\r\n')
open(os.path.join(out, 'plaintext.html'), 'w', encoding='latin-1').write(''.join(lines))
