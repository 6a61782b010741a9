// Hostile pages and mails of a chosen size, for the tests and benchmarks that show the
// message viewer and the HTML engine stay bounded on them: spans at the integer limits,
// huge grids, thousands of options and controls, deep nesting, huge attribute values,
// tens of thousands of header lines or MIME parts. Each shape repeats its pattern until
// the text reaches about the size asked for. Portable: no window code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hostile {

struct Shape {
  const char* name;
  // True for a shape that is a whole mail (its cost lies in the header list, the MIME
  // tree or the choice of the page); false for an HTML page, sent as a text/html mail.
  bool mail;
  const char* what;  // one line for the benchmark's table
};

const std::vector<Shape>& Shapes();
// nullptr for an unknown name.
const Shape* FindShape(const std::string& name);

// The page of an HTML shape, about `bytes` long.
std::string Page(const std::string& name, size_t bytes);
// The mail of a shape, about `bytes` long, CR LF line ends, without the envelope: an HTML
// shape's page as a single text/html body, a mail shape as built.
std::string Mail(const std::string& name, size_t bytes);

}  // namespace hostile
