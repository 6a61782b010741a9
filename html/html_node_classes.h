// The element node classes, one per tag (or group of tags), with the fields the parser
// fills. Layout and drawing of the classes live with the layout code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/html_node.h"

// ---- Root, head and non-visual nodes ----

class TIpHtmlNodeHtml : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Lang, Version;
  TIpHtmlDirection Dir = TIpHtmlDirection::hdLTR;
};

class TIpHtmlNodeHEAD : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Profile, Lang;
  TIpHtmlDirection Dir = TIpHtmlDirection::hdLTR;
};

class TIpHtmlNodeSTYLE : public TIpHtmlNodeMulti {
 public:
  using TIpHtmlNodeMulti::TIpHtmlNodeMulti;
  std::string Media, Title;
  void EnqueueElement(TIpHtmlElement*) override {}
  bool ElementQueueIsEmpty() override { return true; }
};

class TIpHtmlNodeTITLE : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
  std::string Title;
};

class TIpHtmlNodeSCRIPT : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
};

class TIpHtmlNodeMETA : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
  std::string Scheme, Content, HttpEquiv, Name;
};

class TIpHtmlNodePARAM : public TIpHtmlNodeNv {
 public:
  using TIpHtmlNodeNv::TIpHtmlNodeNv;
  std::string Id;
  TIpHtmlObjectValueType ValueType = TIpHtmlObjectValueType::hovtData;
  std::string Value, Name;
};

class TIpHtmlNodeLINK : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  std::string HRef, Rev, Rel;
};

// ---- Blocks ----

class TIpHtmlNodeBODY : public TIpHtmlNodeBlock {
 public:
  explicit TIpHtmlNodeBODY(TIpHtmlNode* parent);
  ~TIpHtmlNodeBODY() override;
  TColor BgColor() const { return bg_color_; }
  void SetBgColor(TColor value);
  TColor Text() const { return text_; }
  void SetText(TColor value);
  TColor Link() const { return link_; }
  void SetLink(TColor value);
  TColor VLink() const { return vlink_; }
  void SetVLink(TColor value);
  TColor ALink() const { return alink_; }
  void SetALink(TColor value);
  const std::string& Background() const { return background_; }
  void SetBackground(const std::string& value);
  TPicture* BgPicture = nullptr;  // the loaded background picture (owned)

 private:
  TColor bg_color_ = kNoHtmlColor, text_ = kNoHtmlColor, link_ = kNoHtmlColor, vlink_ = kNoHtmlColor,
         alink_ = kNoHtmlColor;
  std::string background_;
};

class TIpHtmlNodeCAPTION : public TIpHtmlNodeBlock {
 public:
  using TIpHtmlNodeBlock::TIpHtmlNodeBlock;
  TIpHtmlVAlignment2 Align = TIpHtmlVAlignment2::hva2Top;
};

class TIpHtmlNodeTableHeaderOrCell : public TIpHtmlNodeBlock {
 public:
  explicit TIpHtmlNodeTableHeaderOrCell(TIpHtmlNode* parent);
  int32_t CalcWidthMin = 0, CalcWidthMax = 0;
  bool Nowrap = false;
  std::unique_ptr<TIpHtmlPixels> Height;
  int32_t Rowspan = 1;
  std::unique_ptr<TIpHtmlLength> Width;
  int32_t Colspan = 1;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Default;
  TColor BgColor = kNoHtmlColor;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void SetHeight(std::unique_ptr<TIpHtmlPixels> height);
};

class TIpHtmlNodeTH : public TIpHtmlNodeTableHeaderOrCell {
 public:
  using TIpHtmlNodeTableHeaderOrCell::TIpHtmlNodeTableHeaderOrCell;
};

class TIpHtmlNodeTD : public TIpHtmlNodeTableHeaderOrCell {
 public:
  using TIpHtmlNodeTableHeaderOrCell::TIpHtmlNodeTableHeaderOrCell;
};

// ---- Styling inline elements ----

class TIpHtmlNodeFONT : public TIpHtmlNodeGenInline {
 public:
  explicit TIpHtmlNodeFONT(TIpHtmlNode* parent);
  std::unique_ptr<TIpHtmlRelSize> Size;
  const std::string& Face() const { return face_; }
  void SetFace(const std::string& value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  void SetSize(std::unique_ptr<TIpHtmlRelSize> size);
  void ApplyProps(const TIpHtmlProps& props) override;

 private:
  std::string face_;
  TColor color_ = kNoHtmlColor;
};

class TIpHtmlNodeBASEFONT : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  int32_t Size = 3;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeSPAN : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeINS : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  std::string Cite, DateTime;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeDEL : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  std::string Cite, DateTime;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeFontStyle : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  TIpHtmlFontStyles Style = TIpHtmlFontStyles::hfsTT;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodePhrase : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  TIpHtmlPhraseStyle Style = TIpHtmlPhraseStyle::hpsEM;
  void ApplyProps(const TIpHtmlProps& props) override;
};

class TIpHtmlNodeNOBR : public TIpHtmlNodeGenInline {
 public:
  using TIpHtmlNodeGenInline::TIpHtmlNodeGenInline;
  void ApplyProps(const TIpHtmlProps& props) override;
};

// ---- Structure elements flowing inside a block ----

class TIpHtmlNodeNOSCRIPT : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeHeader : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeHeader(TIpHtmlNode* parent);
  ~TIpHtmlNodeHeader() override;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  int32_t Size = 1;  // heading level 1-6
  TIpHtmlProps* Props = nullptr;  // owned
};

class TIpHtmlNodeP : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeP(TIpHtmlNode* parent);
  ~TIpHtmlNodeP() override;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlProps* Props = nullptr;  // owned
};

class TIpHtmlNodeADDRESS : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeList : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  bool Compact = false;
  TIpHtmlULType ListType = TIpHtmlULType::ulDisc;
};

class TIpHtmlNodeUL : public TIpHtmlNodeList {
 public:
  using TIpHtmlNodeList::TIpHtmlNodeList;
};

class TIpHtmlNodeDIR : public TIpHtmlNodeList {
 public:
  using TIpHtmlNodeList::TIpHtmlNodeList;
};

class TIpHtmlNodeMENU : public TIpHtmlNodeList {
 public:
  using TIpHtmlNodeList::TIpHtmlNodeList;
};

class TIpHtmlNodeOL : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  bool Compact = false;
  int32_t Start = 1;
  TIpHtmlOLStyle Style = TIpHtmlOLStyle::olArabic;
};

class TIpHtmlNodeFORM : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  std::string Accept, AcceptCharset, Name, Enctype, Action;
  TIpHtmlFormMethod Method = TIpHtmlFormMethod::hfmGet;
};

class TIpHtmlNodeDL : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  bool Compact = false;
};

class TIpHtmlNodeDT : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeDD : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodePRE : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodePRE(TIpHtmlNode* parent);
  ~TIpHtmlNodePRE() override;
  TIpHtmlProps* Props = nullptr;  // owned
};

class TIpHtmlNodeDIV : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeDIV(TIpHtmlNode* parent);
  ~TIpHtmlNodeDIV() override;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlProps* Props = nullptr;  // owned
};

class TIpHtmlNodeBLINK : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeBLOCKQUOTE : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeQ : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
};

class TIpHtmlNodeBR : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  TIpHtmlBreakClear Clear = TIpHtmlBreakClear::hbcNone;
};

class TIpHtmlNodeA : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeA(TIpHtmlNode* parent);
  ~TIpHtmlNodeA() override;
  int32_t TabIndex = -1;
  TIpHtmlMapShape Shape = TIpHtmlMapShape::hmsDefault;
  std::string HRef, Name, Rel, Rev, Target;
  TIpHtmlProps* Props = nullptr;  // owned
  std::string GetHint() override { return HRef; }
};

class TIpHtmlNodeAPPLET : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeAPPLET(TIpHtmlNode* parent);
  std::string Archive, ClassID, ObjectCode;
  int32_t VSpace = 1, HSpace = 1, Height = -1;
  std::unique_ptr<TIpHtmlLength> Width;
  std::string Name, Codebase, Code, Alt;
  TIpHtmlImageAlign Align = TIpHtmlImageAlign::hiaBottom;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  std::string GetHint() override { return Alt; }
};

class TIpHtmlNodeOBJECT : public TIpHtmlNodeInline {
 public:
  explicit TIpHtmlNodeOBJECT(TIpHtmlNode* parent);
  TIpHtmlImageAlign Align = TIpHtmlImageAlign::hiaBottom;
  std::string Archive;
  int32_t Border = 0;
  std::string ClassID, Codebase, CodeType, Data;
  bool Declare = false;
  int32_t Height = -1, HSpace = 1;
  std::string Name, Standby, UseMap;
  int32_t VSpace = 1;
  std::unique_ptr<TIpHtmlLength> Width;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
};

class TIpHtmlNodeLABEL : public TIpHtmlNodeInline {
 public:
  using TIpHtmlNodeInline::TIpHtmlNodeInline;
  std::string LabelFor;
};

// ---- Inline objects ----

class TIpHtmlNodeLI : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeLI(TIpHtmlNode* parent);
  bool Compact = false;
  TIpHtmlULType ListType = TIpHtmlULType::ulDisc;
  int32_t Value = -1;
  // The bullet and number are laid out by the list code.
  void Draw(TIpHtmlNodeBlock&) override {}
  THtmlSize GetDimensions(int32_t) override { return {}; }
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override { min = max = 0; }
};

class TIpHtmlNodeHR : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeHR(TIpHtmlNode* parent);
  TColor Color = kNoHtmlColor;
  bool NoShade = false;
  std::unique_ptr<TIpHtmlInteger> Size;
  std::unique_ptr<TIpHtmlLength> Width;
  void SetSize(std::unique_ptr<TIpHtmlInteger> size);
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void Draw(TIpHtmlNodeBlock&) override {}
  THtmlSize GetDimensions(int32_t) override { return {}; }
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override { min = max = 0; }
};

class TIpHtmlNodeIMG : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeIMG(TIpHtmlNode* parent);
  std::string Alt;
  int32_t Border = 0;
  std::unique_ptr<TIpHtmlPixels> Height;
  int32_t HSpace = 0;
  bool IsMap = false;
  std::string LongDesc, Name;
  TPicture* Picture = nullptr;  // owned by the picture code
  std::string Src, UseMap;
  int32_t VSpace = 0;
  std::unique_ptr<TIpHtmlLength> Width;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void SetHeight(std::unique_ptr<TIpHtmlPixels> height);
  std::string GetHint() override { return Alt; }
  void Draw(TIpHtmlNodeBlock&) override {}
  THtmlSize GetDimensions(int32_t) override { return {}; }
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override { min = max = 0; }
};

class TIpHtmlNodeTABLE : public TIpHtmlNodeAlignInline {
 public:
  explicit TIpHtmlNodeTABLE(TIpHtmlNode* parent);
  std::string Summary;
  TColor BgColor = kNoHtmlColor;
  TIpHtmlFrameProp Frame = TIpHtmlFrameProp::hfVoid;
  TIpHtmlRules Rules = TIpHtmlRules::hrNone;
  int32_t CellSpacing = 4, Border = 0, CellPadding = 2;
  std::unique_ptr<TIpHtmlLength> Width;
  int32_t CalcTableWidth = 0, CalcMinWidth = -1, CalcMaxWidth = -1;
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void Draw(TIpHtmlNodeBlock&) override {}
  THtmlSize GetDimensions(int32_t) override { return {}; }
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override { min = max = 0; }
};

// Form controls: the fields; the controls themselves are made by the form code.
class TIpHtmlNodeControl : public TIpHtmlNodeAlignInline {
 public:
  using TIpHtmlNodeAlignInline::TIpHtmlNodeAlignInline;
  virtual void AddValues(std::vector<std::string>&, std::vector<std::string>&) {}
  virtual void Reset() {}
  virtual bool Successful() { return false; }
  void Draw(TIpHtmlNodeBlock&) override {}
  THtmlSize GetDimensions(int32_t) override { return {}; }
  void CalcMinMaxWidth(int32_t& min, int32_t& max) override { min = max = 0; }
};

class TIpHtmlNodeINPUT : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool ReadOnly = false, Disabled = false;
  int32_t TabIndex = -1;
  std::string Alt;
  bool Checked = false;
  int32_t MaxLength = -1, Size = -1;
  std::string Src, Value, Name;
  TIpHtmlInputType InputType = TIpHtmlInputType::hitText;
  std::string GetHint() override { return Alt; }
};

class TIpHtmlNodeBUTTON : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool Disabled = false;
  int32_t TabIndex = -1;
  std::string Value, Name;
  TIpHtmlButtonType ButtonType = TIpHtmlButtonType::hbtSubmit;
};

class TIpHtmlNodeSELECT : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool Disabled = false, Multiple = false;
  std::string Name;
  int32_t Size = -1, TabIndex = -1;
};

class TIpHtmlNodeTEXTAREA : public TIpHtmlNodeControl {
 public:
  using TIpHtmlNodeControl::TIpHtmlNodeControl;
  bool Disabled = false, ReadOnly = false;
  int32_t TabIndex = -1, Cols = 20, Rows = 20;
  std::string Name;
};

class TIpHtmlNodeIFRAME : public TIpHtmlNodeControl {
 public:
  explicit TIpHtmlNodeIFRAME(TIpHtmlNode* parent);
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  int32_t FrameBorder = 1;
  std::unique_ptr<TIpHtmlLength> Height;
  std::string LongDesc;
  int32_t MarginHeight = 1, MarginWidth = 1;
  std::string Name;
  TIpHtmlFrameScrolling Scrolling = TIpHtmlFrameScrolling::hfsAuto;
  std::string Src;
  std::unique_ptr<TIpHtmlLength> Width;
  TObject* Frame = nullptr;  // the embedded frame, made by the panel code
  void SetWidth(std::unique_ptr<TIpHtmlLength> width);
  void SetHeight(std::unique_ptr<TIpHtmlLength> height);
};

// ---- Other core nodes ----

class TIpHtmlNodeNOFRAMES : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
};

class TIpHtmlNodeFRAMESET : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  std::unique_ptr<TIpHtmlMultiLengthList> Cols, Rows;
};

class TIpHtmlNodeFRAME : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  int32_t FrameBorder = 1;
  std::string LongDesc;
  int32_t MarginHeight = 1, MarginWidth = 1;
  std::string Name;
  bool NoResize = false;
  TIpHtmlFrameScrolling Scrolling = TIpHtmlFrameScrolling::hfsAuto;
  std::string Src;
};

class TIpHtmlNodeMAP : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  std::string Name;
};

class TIpHtmlNodeAREA : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  int32_t TabIndex = -1;
  bool NoHRef = false;
  std::string HRef, Coords, Alt, Target;
  TIpHtmlMapShape Shape = TIpHtmlMapShape::hmsDefault;
  std::string GetHint() override { return HRef; }
};

class TIpHtmlNodeTHeadFootBody : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Middle;
};

class TIpHtmlNodeTHEAD : public TIpHtmlNodeTHeadFootBody {
 public:
  using TIpHtmlNodeTHeadFootBody::TIpHtmlNodeTHeadFootBody;
};

class TIpHtmlNodeTFOOT : public TIpHtmlNodeTHeadFootBody {
 public:
  explicit TIpHtmlNodeTFOOT(TIpHtmlNode* parent) : TIpHtmlNodeTHeadFootBody(parent) {
    VAlign = TIpHtmlVAlign3::hva3Top;
  }
};

class TIpHtmlNodeTBODY : public TIpHtmlNodeTHeadFootBody {
 public:
  using TIpHtmlNodeTHeadFootBody::TIpHtmlNodeTHeadFootBody;
};

class TIpHtmlNodeCOLGROUP : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  int32_t Span = 1;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Middle;
  std::unique_ptr<TIpHtmlMultiLength> Width;
};

class TIpHtmlNodeCOL : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign3 VAlign = TIpHtmlVAlign3::hva3Middle;
  int32_t Span = 1;
  std::unique_ptr<TIpHtmlMultiLength> Width;
};

class TIpHtmlNodeTR : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlAlign Align = TIpHtmlAlign::haDefault;
  TIpHtmlVAlign VAlign = TIpHtmlVAlign::hvaMiddle;
};

class TIpHtmlNodeOPTION : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  bool Disabled = false;
  std::string OptionLabel;
  bool Selected = false;
  std::string Value;
};

class TIpHtmlNodeOPTGROUP : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  bool Disabled = false;
  std::string GroupLabel;
};

class TIpHtmlNodeFIELDSET : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
};

class TIpHtmlNodeLEGEND : public TIpHtmlNodeCore {
 public:
  using TIpHtmlNodeCore::TIpHtmlNodeCore;
  TIpHtmlVAlignment2 Align = TIpHtmlVAlignment2::hva2Top;
};
