// Pictures for the benchmark programs' documents as the message viewer has them: its
// provider serves none, so every IMG gets the default picture.
#pragma once

#include <string>

#include "html/html_document.h"

inline void NoPicture(TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*& picture) { picture = nullptr; }

inline void UseViewerPictures(TIpHtml& document) {
  document.OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>(NoPicture);
}
