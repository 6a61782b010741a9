// The URL label, the HTML hints and their pictures as form resources name them.
#include "controls/controls_classes.h"
#include "controls/url_label.h"

void RegisterHintControlsClasses(TClassRegistry& r) {
  r.Register<TOvcURL, TLabel>("TOvcURL")
      .Property("About", [](TOvcURL& u, std::string v) { u.SetAbout(v); })
      .Property("URL", [](TOvcURL& u, std::string v) { u.SetURL(v); })
      .Property("HighlightColor", [](TOvcURL& u, TColor v) { u.SetHighlightColor(v); })
      .Property("UseVisitedColor", [](TOvcURL& u, bool v) { u.UseVisitedColor = v; })
      .Property("VisitedColor", [](TOvcURL& u, TColor v) { u.SetVisitedColor(v); });
}
