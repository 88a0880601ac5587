// The editing of an edit control: caret, selection, typing, deleting,
// copying and pasting, and the sideways scrolling that keeps the caret in
// view. Offsets are byte offsets into the GBK text, always on a character's
// first byte.
#pragma once

#include <string>

#include "CSkinCtrl.h"
#include "winapi/windows.h"

class CSkinForm;

namespace skinedit {

// Inserts a typed character (one or two GBK bytes) at the caret, over the
// selection; false when the edit refuses it (digits only, length limit).
bool Insert(CSkinCtrl* edit, const std::string& gbk);
void Backspace(CSkinCtrl* edit);
// A key of the edit (arrows, Home, End, Delete, Ctrl+A/C/X/V); true when the
// edit used it. `changed` tells whether the text changed.
bool OnKey(CSkinForm& form, CSkinCtrl* edit, int vk, bool* changed);
// Puts the caret at the pixel column x of the form (extending the selection
// with `extend`).
void PlaceCaret(CSkinForm& form, CSkinCtrl* edit, int x, bool extend);
// Scrolls the text so the caret is in view after typing.
void PlaceCaretInView(CSkinForm& form, CSkinCtrl* edit);
// After the program set the text: the caret goes to its end.
void TextReplaced(CSkinCtrl* edit);
void Paint(CSkinForm& form, HDC hdc, const CSkinCtrl* edit, COLORREF textColor, bool focused);
// Where the text area of an edit lies (inside its frame).
RECT TextArea(const CSkinCtrl* edit);

}  // namespace skinedit
