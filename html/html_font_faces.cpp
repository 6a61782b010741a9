/*
 * Finds the face for a name in steps under one lock: the installed families, enumerated on the
 * first call, then the names answered before, then GDI itself through AskGdi. The steps share one
 * Faces record for the process, whose counter limits how many new names are asked. Once it is used
 * up, further new names share one stored fallback answer.
 */
#include "html/html_font_faces.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace html_font_faces {

namespace {

// Face names compare without regard to case, as GDI matches them.
struct NoCase {
  static unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
  }
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
  }
};

struct Faces {
  std::mutex lock;
  bool enumerated = false;
  std::set<std::string, NoCase> installed;
  std::map<std::string, std::string, NoCase> resolved;
  int left = kResolvedNames;
};

Faces& TheFaces() {
  static Faces faces;
  return faces;
}

int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  // A leading "@" marks a family's variant for vertical writing, which is left out. Returning 1
  // afterwards keeps the enumeration going.
  if (font->lfFaceName[0] != '@') reinterpret_cast<Faces*>(data)->installed.insert(font->lfFaceName);
  return 1;
}

// The face GDI realises for `name`, asked on `dc` with its font put back.
std::string AskGdi(HDC dc, const std::string& name) {
  LOGFONTA font{};
  font.lfHeight = -12;
  font.lfCharSet = DEFAULT_CHARSET;
  // Cuts a longer name to 31 characters and a terminating zero, the room the structure has.
  lstrcpynA(font.lfFaceName, name.c_str(), LF_FACESIZE);
  HFONT handle = ::CreateFontIndirectA(&font);
  if (handle == nullptr) return name;
  // GetTextFace reports on the selected font, and a font must be deselected before it is deleted.
  HGDIOBJ previous = ::SelectObject(dc, handle);
  char face[LF_FACESIZE] = {};
  int length = ::GetTextFaceA(dc, LF_FACESIZE, face);
  ::SelectObject(dc, previous);
  ::DeleteObject(handle);
  return length > 0 ? std::string(face) : name;
}

}  // namespace

std::string Resolved(HDC dc, const std::string& name) {
  Faces& faces = TheFaces();
  std::lock_guard<std::mutex> guard(faces.lock);
  if (!faces.enumerated) {
    faces.enumerated = true;
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExA(dc, &all, AddFamily, reinterpret_cast<LPARAM>(&faces), 0);
  }
  if (faces.installed.count(name) != 0) return name;
  auto known = faces.resolved.find(name);
  if (known != faces.resolved.end()) return known->second;
  if (faces.left > 0) {
    --faces.left;
    return faces.resolved.emplace(name, AskGdi(dc, name)).first->second;
  }
  // The bound is reached: the face of a name GDI does not know, asked once.
  static const std::string kUnknown = "\x01";
  // Kept in the same map under a key of one control character, without touching the counter.
  auto fallback = faces.resolved.find(kUnknown);
  if (fallback == faces.resolved.end()) fallback = faces.resolved.emplace(kUnknown, AskGdi(dc, std::string())).first;
  return fallback->second;
}

}  // namespace html_font_faces
