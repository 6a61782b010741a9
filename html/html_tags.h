// The tag table: token numbers are indexes into it; each start tag's end tag has the next
// number. 0 is the end of input, 1 an unknown tag, 2 a text run; 128 stands for a comment
// or declaration and is never delivered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

enum TIpHtmlToken : uint8_t {
  htEof = 0,
  htUnknown = 1,
  htText = 2,
  htHTML = 3,
  htHTMLEnd = 4,
  htHEAD = 5,
  htHEADEnd = 6,
  htTITLE = 7,
  htTITLEEnd = 8,
  htSTYLE = 9,
  htSTYLEEnd = 10,
  htSCRIPT = 11,
  htSCRIPTEnd = 12,
  htNOSCRIPT = 13,
  htNOSCRIPTEnd = 14,
  htISINDEX = 15,
  htBASE = 16,
  htMETA = 17,
  htLINK = 18,
  htBODY = 19,
  htBODYEnd = 20,
  htH1 = 21,
  htH1End = 22,
  htH2 = 23,
  htH2End = 24,
  htH3 = 25,
  htH3End = 26,
  htH4 = 27,
  htH4End = 28,
  htH5 = 29,
  htH5End = 30,
  htH6 = 31,
  htH6End = 32,
  htFONT = 33,
  htFONTEnd = 34,
  htP = 35,
  htPEnd = 36,
  htUL = 37,
  htULEnd = 38,
  htOL = 39,
  htOLEnd = 40,
  htLI = 41,
  htLIEnd = 42,
  htDL = 43,
  htDLEnd = 44,
  htDT = 45,
  htDTEnd = 46,
  htDD = 47,
  htDDEnd = 48,
  htDIR = 49,
  htDIREnd = 50,
  htMENU = 51,
  htMENUEnd = 52,
  htPRE = 53,
  htPREEnd = 54,
  htDIV = 55,
  htDIVEnd = 56,
  htSPAN = 57,
  htSPANEnd = 58,
  htCENTER = 59,
  htCENTEREnd = 60,
  htLEFT = 61,
  htLEFTEnd = 62,
  htRIGHT = 63,
  htRIGHTEnd = 64,
  htBLINK = 65,
  htBLINKEnd = 66,
  htBLOCKQUOTE = 67,
  htBLOCKQUOTEEnd = 68,
  htQ = 69,
  htQEnd = 70,
  htHR = 71,
  htTT = 72,
  htTTEnd = 73,
  htI = 74,
  htIEnd = 75,
  htB = 76,
  htBEnd = 77,
  htU = 78,
  htUEnd = 79,
  htSTRIKE = 80,
  htSTRIKEEnd = 81,
  htS = 82,
  htSEnd = 83,
  htBIG = 84,
  htBIGEnd = 85,
  htSMALL = 86,
  htSMALLEnd = 87,
  htSUB = 88,
  htSUBEnd = 89,
  htSUP = 90,
  htSUPEnd = 91,
  htEM = 92,
  htEMEnd = 93,
  htSTRONG = 94,
  htSTRONGEnd = 95,
  htDFN = 96,
  htDFNEnd = 97,
  htCODE = 98,
  htCODEEnd = 99,
  htSAMP = 100,
  htSAMPEnd = 101,
  htKBD = 102,
  htKBDEnd = 103,
  htVAR = 104,
  htVAREnd = 105,
  htCITE = 106,
  htCITEEnd = 107,
  htABBR = 108,
  htABBREnd = 109,
  htACRONYM = 110,
  htACRONYMEnd = 111,
  htA = 112,
  htAEnd = 113,
  htIMG = 114,
  htAPPLET = 115,
  htAPPLETEnd = 116,
  htOBJECT = 117,
  htOBJECTEnd = 118,
  htPARAM = 119,
  htBASEFONT = 120,
  htBR = 121,
  htNOBR = 122,
  htNOBREnd = 123,
  htMAP = 124,
  htMAPEnd = 125,
  htAREA = 126,
  htDOCTYPE = 127,
  htComment = 128,
  htADDRESS = 129,
  htADDRESSEnd = 130,
  htFORM = 131,
  htFORMEnd = 132,
  htTABLE = 133,
  htTABLEEnd = 134,
  htCAPTION = 135,
  htCAPTIONEnd = 136,
  htTR = 137,
  htTREnd = 138,
  htTH = 139,
  htTHEnd = 140,
  htTD = 141,
  htTDEnd = 142,
  htTBODY = 143,
  htTBODYEnd = 144,
  htTHEAD = 145,
  htTHEADEnd = 146,
  htTFOOT = 147,
  htTFOOTEnd = 148,
  htCOLGROUP = 149,
  htCOLGROUPEnd = 150,
  htCOL = 151,
  htINPUT = 152,
  htBUTTON = 153,
  htBUTTONEnd = 154,
  htSELECT = 155,
  htSELECTEnd = 156,
  htOPTGROUP = 157,
  htOPTGROUPEnd = 158,
  htOPTION = 159,
  htOPTIONEnd = 160,
  htTEXTAREA = 161,
  htTEXTAREAEnd = 162,
  htLABEL = 163,
  htLABELEnd = 164,
  htFIELDSET = 165,
  htFIELDSETEnd = 166,
  htLEGEND = 167,
  htLEGENDEnd = 168,
  htINS = 169,
  htINSEnd = 170,
  htDEL = 171,
  htDELEnd = 172,
  htFRAMESET = 173,
  htFRAMESETEnd = 174,
  htFRAME = 175,
  htNOFRAMES = 176,
  htNOFRAMESEnd = 177,
  htIFRAME = 178,
  htIFRAMEEnd = 179,
};

constexpr int kHtmlTokenCount = 180;

// The table name of a token ("/P", "<text>", ...).
std::string_view TokenName(TIpHtmlToken token);
// The token of an upper-cased tag name, htUnknown when it is not in the table.
TIpHtmlToken LookupTag(std::string_view upper_name);
// Whether the token after `token` in the table is an end tag ("/..."), which a
// self-closing "<X/>" pushes.
bool HasEndTag(TIpHtmlToken token);

// A set of tokens (the end sets of the content loops).
class TIpHtmlTokenSet {
 public:
  constexpr TIpHtmlTokenSet() = default;
  constexpr TIpHtmlTokenSet(std::initializer_list<TIpHtmlToken> tokens) {
    for (TIpHtmlToken t : tokens) bits_[t >> 6] |= uint64_t{1} << (t & 63);
  }
  constexpr bool Contains(TIpHtmlToken t) const { return (bits_[t >> 6] >> (t & 63)) & 1; }
  constexpr TIpHtmlTokenSet operator+(TIpHtmlTokenSet other) const {
    TIpHtmlTokenSet r = *this;
    for (int i = 0; i < 3; ++i) r.bits_[i] |= other.bits_[i];
    return r;
  }
  constexpr TIpHtmlTokenSet operator-(TIpHtmlTokenSet other) const {
    TIpHtmlTokenSet r = *this;
    for (int i = 0; i < 3; ++i) r.bits_[i] &= ~other.bits_[i];
    return r;
  }

 private:
  uint64_t bits_[3] = {0, 0, 0};
};
