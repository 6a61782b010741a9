// A picture on a form: a control without a window that draws its picture at its
// top-left corner, centred, or stretched to its size.
#pragma once

#include <string>

#include "control.h"
#include "picture.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  TPicture& Picture() { return picture_; }
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  // Loads a BITMAP resource of the program into the picture.
  void LoadBitmapResource(const std::string& name);
  // Loads a resource given like a picture file: "WIZARDSIDE.JPG" (see TPicture).
  void LoadPictureResource(const std::string& name) { picture_.LoadFromResource(name); }

 protected:
  void Paint() override;

 private:
  void PictureChanged(TObject*);
  TPicture picture_;
  bool center_ = false;
  bool stretch_ = false;
};
