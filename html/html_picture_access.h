// What the window-free core asks of a picture, whose class lives with the window code's
// graphics: its size, whether it is animated, and freeing it (html_images.cpp; the native
// build has a stand-in).
#pragma once

#include "html/html_geometry.h"

class TPicture;

// The picture's width and height (0 by 0 without a graphic).
THtmlSize HtmlPictureSize(const TPicture& picture);
// Whether its graphic is an animated picture (nullptr is not).
bool HtmlPictureIsAnimated(const TPicture* picture);
// An animated picture no longer draws itself straight onto the canvas it last went to.
void HtmlStopPictureDrawing(TPicture* picture);
void HtmlFreePicture(TPicture* picture);
