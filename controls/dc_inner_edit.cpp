/*
 * Strips an edit of its frame and tab stop so that it can sit inside another control.
 */
#include "controls/dc_inner_edit.h"

TDCSimpleEdit::TDCSimpleEdit(TComponent* owner) : TDCEditorOf<TCustomEdit>(owner) { SetTabStop(false); }

void TDCSimpleEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.style = (params.style | WS_CLIPCHILDREN) & ~static_cast<DWORD>(WS_BORDER | WS_TABSTOP);
  params.ex_style &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
}

void TDCSimpleEdit::EditorDispatch(TMessage& message) {
  TDCEditorOf<TCustomEdit>::EditorDispatch(message);
  // GetKeyState is negative while the button is down, so a mouse click does not select everything.
  if (message.Msg == WM_SETFOCUS && ::GetKeyState(VK_LBUTTON) >= 0) SelectAll();
}

void TDCSimpleEdit::DestroyWnd() {
  // Read first, while the window still exists.
  text_ = Text();
  TDCEditorOf<TCustomEdit>::DestroyWnd();
}
