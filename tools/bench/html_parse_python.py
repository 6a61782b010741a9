"""The peers of tools/bench/html-parse: Python's html.parser (a tokenizer with callbacks)
and lxml.html (a full tree), best of three runs, on the given pages."""
import html.parser
import os
import sys
import time

import lxml.html


def best(f, data):
    times = []
    for _ in range(3):
        t0 = time.perf_counter()
        f(data)
        times.append(time.perf_counter() - t0)
    return min(times)


class Collector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.count = 0

    def handle_starttag(self, tag, attrs):
        self.count += 1

    def handle_data(self, data):
        self.count += 1


def stdlib(data):
    p = Collector()
    p.feed(data.decode('latin-1'))
    p.close()


def lxml_parse(data):
    lxml.html.document_fromstring(data)


for path in sys.argv[1:]:
    name = os.path.splitext(os.path.basename(path))[0]
    data = open(path, 'rb').read()
    print('lxml_%s %.6f' % (name, best(lxml_parse, data)))
    print('htmlparser_%s %.6f' % (name, best(stdlib, data)))
