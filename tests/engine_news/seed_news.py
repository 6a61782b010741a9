#!/usr/bin/python3
"""The news the NNTP tests read, as one rnews batch on stdout (latin-1, LF line ends).

Groups (created by seed_news.sh before the batch is fed):
  news.basic      5 articles: dot lines, a long header, latin-1 text
  news.many       30 articles
  news.first      6 articles; 1, 2, 3 and 5 are cancelled afterwards ("211 2 4 6")
  news.hdr        3 articles (fetched headers only)
  news.cross.a    cA1, cX1, cX2             (cX1 and cX2 are cross-posted)
  news.cross.b    cX1, cB1, cX2, cB2
  news.attach     1 article with an attachment "anhang.bin"
  news.removed    1 article; the group is removed afterwards
  news.mid        2 articles fetched by Message-ID only
  news.t01..t40   1 article each
"""
import base64
import sys

out = sys.stdout.buffer
DATE = "Thu, 01 Jan 2024 00:00:00 +0000"


def article(groups, subject, mid, body, extra=""):
    text = ("Path: seed.news.test!not-for-mail\nFrom: Seeder <seed@news.test>\nNewsgroups: %s\n"
            "Subject: %s\nMessage-ID: <%s@news.test>\nDate: %s\n%s\n%s" % (groups, subject, mid, DATE, extra, body))
    data = text.encode("latin-1")
    out.write(b"#! rnews %d\n" % len(data))
    out.write(data)


for i in range(1, 6):
    article("news.basic", "Basic %d" % i, "basic%d" % i,
            "Zeile eins von %d.\n.Punktzeile\n..zwei Punkte\n.\nGr\xfc\xdfe aus \xc4gypten\n" % i,
            "X-Long: " + "x" * 900 + "\n")
for i in range(1, 31):
    article("news.many", "Many %d" % i, "many%d" % i, "Body %d\n" % i)
for i in range(1, 7):
    article("news.first", "First %d" % i, "first%d" % i, "Body %d\n" % i)
for i in range(1, 4):
    article("news.hdr", "Header %d" % i, "hdr%d" % i, "This body is not fetched %d\n" % i)
article("news.cross.a", "Nur in A", "cA1", "A\n")
article("news.cross.a,news.cross.b", "Kreuz 1", "cX1", "Kreuz eins\n")
article("news.cross.b", "Nur in B", "cB1", "B\n")
article("news.cross.b,news.cross.a", "Kreuz 2", "cX2", "Kreuz zwei\n")
article("news.cross.b", "Auch nur in B", "cB2", "B2\n")
payload = base64.encodebytes(bytes(range(256)) * 4).decode("ascii")
article("news.attach", "Mit Anhang", "attach1",
        "This is a multi-part message in MIME format.\n\n--grenze\nContent-Type: text/plain; charset=us-ascii\n\n"
        "Siehe Anhang.\n\n--grenze\nContent-Type: application/octet-stream; name=\"anhang.bin\"\n"
        "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"anhang.bin\"\n\n"
        + payload + "\n--grenze--\n",
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"grenze\"\n")
article("news.removed", "Bald weg", "removed1", "Weg\n")
for i in range(1, 3):
    article("news.mid", "Bestellt %d" % i, "mid%d" % i, "Bestellter Artikel %d\n" % i)
for i in range(1, 41):
    article("news.t%02d" % i, "Gruppe %d" % i, "t%02d" % i, "Text %d\n" % i)
