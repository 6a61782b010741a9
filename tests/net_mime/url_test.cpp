#include <gtest/gtest.h>

#include "net/ip_utils.h"

namespace {

struct UrlCase {
  const char* url;
  bool result;
  const char* scheme;
  const char* user;
  const char* password;
  const char* host;
  const char* port;
  const char* path;
  const char* fragment;
  const char* query;
  char delim;
};

TEST(ParseUrl, Table) {
  const UrlCase cases[] = {
      // Every part in order; a "#" after the query stays in the query.
      {"http://user:pass@www.example.com:8080/dir/file.html?q=1#frag", true, "http", "user", "pass",
       "www.example.com", "8080", "/dir/file.html", "", "q=1#frag", '?'},
      {"http://www.example.com/dir/page.html#top", true, "http", "", "", "www.example.com", "", "/dir/page.html",
       "top", "", '\0'},
      {"http://www.example.com/cgi&a=b", true, "http", "", "", "www.example.com", "", "/cgi", "", "a=b", '&'},
      // The socket layer's use: a host with a port.
      {"mail.example.com:110", true, "", "", "", "mail.example.com", "110", "/", "", "", '\0'},
      {"127.0.0.1:119", true, "", "", "", "127.0.0.1", "119", "/", "", "", '\0'},
      {"127.0.0.1", true, "", "", "", "127.0.0.1", "", "/", "", "", '\0'},
      {"news.example.com", false, "", "", "", "news.example.com", "", "/", "", "", '\0'},
      // A bare host without a dot fills Host, the scan ends in a word: false.
      {"localhost", false, "", "", "", "localhost", "", "/", "", "", '\0'},
      // Without a dot a word before ":" is a scheme.
      {"localhost:110", false, "localhost", "", "", "110", "", "/", "", "", '\0'},
      // A drive path, unchanged.
      {"C:\\dir\\file.txt", true, "", "", "", "", "", "C:\\dir\\file.txt", "", "", '\0'},
      {"file://c:/dir/x.htm", true, "file", "", "", "", "", "c:/dir/x.htm", "", "", '\0'},
      {"  host.example.com:25  ", true, "", "", "", "host.example.com", "25", "/", "", "", '\0'},
      {"ftp://anon@ftp.example.com/pub", true, "ftp", "anon", "", "ftp.example.com", "", "/pub", "", "", '\0'},
      {"/rel/path.gif", true, "", "", "", "", "", "/rel/path.gif", "", "", '\0'},
      {"../up.html", true, "", "", "", "", "", "../up.html", "", "", '\0'},
      {"img/p.gif", true, "", "", "", "", "", "img/p.gif", "", "", '\0'},
      {"host.example.com:12x", false, "", "", "", "host.example.com", "12", "/", "", "", '\0'},
      // Anything but a letter, digit, blank, ".", "/" or "\" first: nothing.
      {"#anchor", false, "", "", "", "", "", "/", "", "", '\0'},
      {"", false, "", "", "", "", "", "/", "", "", '\0'},
  };
  for (const UrlCase& c : cases) {
    TIpAddrRec rec;
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IpUtils::ParseUrl(c.url, rec), c.result);
    EXPECT_EQ(rec.Scheme, c.scheme);
    EXPECT_EQ(rec.UserName, c.user);
    EXPECT_EQ(rec.Password, c.password);
    EXPECT_EQ(rec.Host, c.host);
    EXPECT_EQ(rec.Port, c.port);
    EXPECT_EQ(rec.Path, c.path);
    EXPECT_EQ(rec.Fragment, c.fragment);
    EXPECT_EQ(rec.Query, c.query);
    EXPECT_EQ(rec.QueryDelim, c.delim);
  }
}

TEST(ParseUrl, QueryDelimIsNotReset) {
  TIpAddrRec rec;
  IpUtils::ParseUrl("http://a.b/x?y", rec);
  IpUtils::ParseUrl("http://a.b/x", rec);
  EXPECT_EQ(rec.QueryDelim, '?');
  EXPECT_EQ(rec.Query, "");
}

TEST(ResolveUrl, Table) {
  struct Case {
    const char* base;
    const char* relative;
    const char* result;
  } cases[] = {
      {"http://www.example.com/a/b/c.html", "../x.html", "http://www.example.com/a/x.html"},
      {"http://www.example.com/a/b/c.html", "../../x.html", "http://www.example.com/x.html"},
      {"http://www.example.com/a/b/c.html", "./x.html", "http://www.example.com/a/b/x.html"},
      {"http://www.example.com/a/b/c.html", "img/p.gif", "http://www.example.com/a/b/img/p.gif"},
      {"http://www.example.com/a/b/c.html", "/top.html", "http://www.example.com/top.html"},
      {"http://www.example.com/a/b/c.html", "ftp://other.org/f", "ftp://other.org/f"},
      {"http://www.example.com/a/", "file://c:\\dir\\x.htm", "file://c|/dir/x.htm"},
      {"", "x.html", "x.html"},
      {"http://h.com/", "", "http://h.com/"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IpUtils::ResolveUrl(c.base, c.relative), c.result) << c.base << " + " << c.relative;
}

}  // namespace
