// The native build's stand-in for the HTML engine's window-bound objects (pictures, image
// map regions, form controls and their submission, which need Win32): the node operations
// the window-free core calls, doing nothing, so that parsing and layout run natively. A
// picture is the stand-in of tests/html/native_picture.h.
#include <algorithm>

#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "html/html_picture_access.h"
#include "tests/html/native_picture.h"

// Gives the node classes linkable bodies that mostly have no effect or return a neutral value: a
// null picture, false, or a zero size. The bodies that do work keep document state consistent:
// controls are flagged around a paint pass, areas detach from their owner when destroyed, and
// control properties are copied. Picture sizes are read from the picture itself, so layout still
// works with real dimensions.
std::string TIpHtml::BuildURL(const std::string& relative) const { return relative; }
TPicture* TIpHtml::DefaultPicture() { return nullptr; }
void TIpHtml::FreeDefaultPicture() {}
void TIpHtml::CheckPicture(TPicture*) {}
TPicture* TIpHtml::GetImage(TIpHtmlNode*, const std::string&) { return nullptr; }
void TIpHtml::FormPost(const std::string&, TIpFormDataEntity*) {}
// Pairs with EndPaintObjects: flags are cleared on the whole ControlList first, so that a flag
// still set at the end comes from this pass.
void TIpHtml::BeginPaintObjects() {
  for (TIpHtmlNode* control : ControlList) control->ClearShownFlag();
}
void TIpHtml::EndPaintObjects() {
  for (TIpHtmlNode* control : ControlList) control->HideIfNotShown();
}

// Drops the pointer without deleting the picture, unlike HtmlFreePicture.
void TIpHtmlNodeBODY::ReleaseBackgroundPicture() { BgPicture = nullptr; }
void TIpHtmlNodeBODY::LoadImages(TPicture*) {}
void TIpHtmlNodeBODY::PaintBackgroundPicture() {}

THtmlSize HtmlPictureSize(const TPicture& picture) { return {picture.Width(), picture.Height()}; }
bool HtmlPictureIsAnimated(const TPicture*) { return false; }
void HtmlStopPictureDrawing(TPicture*) {}
void HtmlFreePicture(TPicture* picture) { delete picture; }

void TIpHtmlNodeIMG::Draw(TIpHtmlNodeBlock&) {}

TIpHtmlNodeAREA::~TIpHtmlNodeAREA() {
  // An owner that is itself being destroyed is left alone; otherwise, a listed area has it reset
  // its areas.
  if (listed_ && Owner != nullptr && !Owner->Destroying) Owner->ResetAreas();
  // Not conditional on Destroying, so HotNode never keeps pointing at this node once it is freed.
  if (Owner != nullptr && Owner->HotNode == this) Owner->HotNode = nullptr;
}
void TIpHtmlNodeAREA::Reset() {
  Rect = {};
  Bounds = {};
}
bool TIpHtmlNodeAREA::PtInArea(THtmlPoint) const { return false; }
void TIpHtmlNodeAREA::BuildShape(const THtmlRect&) {}

void TIpHtmlNodeFORM::SubmitRequest() {}
void TIpHtmlNodeFORM::ResetRequest() {}

void TIpHtmlNodeControl::AddValues(std::vector<std::string>&, std::vector<std::string>&) {}
// Real work even here: the values are copied into the node's own Props, which must already exist.
void TIpHtmlNodeControl::SetProps(const TIpHtmlProps& props) { Props->Assign(props); }
void TIpHtmlNodeControl::Draw(TIpHtmlNodeBlock&) {}
THtmlSize TIpHtmlNodeControl::GetDimensions(int32_t) { return {}; }
// Both outputs are references the caller reads back, so they must be written; zero agrees with the
// empty size from GetDimensions.
void TIpHtmlNodeControl::CalcMinMaxWidth(int32_t& min, int32_t& max) { min = max = 0; }
void TIpHtmlNodeControl::HideIfNotShown() {}
THtmlSize TIpHtmlNodeControl::ParentTextExtent(TWinControl*, const std::string&) const { return {}; }

TIpHtmlNodeINPUT::~TIpHtmlNodeINPUT() = default;
void TIpHtmlNodeINPUT::CreateControl(TWinControl*) {}
void TIpHtmlNodeINPUT::Draw(TIpHtmlNodeBlock&) {}
void TIpHtmlNodeINPUT::LoadImages(TPicture*) {}
void TIpHtmlNodeINPUT::AddValues(std::vector<std::string>&, std::vector<std::string>&) {}
void TIpHtmlNodeINPUT::Reset() {}
// False means the control does not count as having a value to submit, in line with the empty
// AddValues.
bool TIpHtmlNodeINPUT::Successful() { return false; }

void TIpHtmlNodeBUTTON::CreateControl(TWinControl*) {}
void TIpHtmlNodeSELECT::CreateControl(TWinControl*) {}
void TIpHtmlNodeSELECT::AddValues(std::vector<std::string>&, std::vector<std::string>&) {}
void TIpHtmlNodeSELECT::Reset() {}
bool TIpHtmlNodeSELECT::Successful() { return false; }
THtmlSize TIpHtmlNodeSELECT::GetDimensions(int32_t) { return {}; }
void TIpHtmlNodeTEXTAREA::CreateControl(TWinControl*) {}
void TIpHtmlNodeTEXTAREA::AddValues(std::vector<std::string>&, std::vector<std::string>&) {}
void TIpHtmlNodeTEXTAREA::Reset() {}
bool TIpHtmlNodeTEXTAREA::Successful() { return false; }
void TIpHtmlNodeIFRAME::CreateControl(TWinControl*) {}
