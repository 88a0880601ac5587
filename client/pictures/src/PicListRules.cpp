/*
 * Holds the picture list's decisions as pure functions of their arguments: which menu items are
 * enabled, which rows a filter hides and how a row is drawn.
 */
#include "pictures/PicListRules.h"

PICLIST_MENU_STATE MenuEnablement(bool anyPicture, bool anyClip) {
  PICLIST_MENU_STATE state;
  if (!anyPicture && !anyClip) return state;
  state.change = true;
  // Download and play need a selection of one sort; a mixed one enables neither.
  state.download = anyPicture && !anyClip;
  state.play = anyClip && !anyPicture;
  state.mark = anyPicture;
  return state;
}

bool FilterHides(int filter, int kind) {
  if (filter == 1) return kind == 1;
  if (filter == 2) return kind != 1;
  return false;
}

int FilterOfRadio(const std::string& name) {
  if (name == "PiclistRbtnAll") return 0;
  if (name == "PiclistRbtnRec") return 1;
  if (name == "PiclistRbtnPic") return 2;
  // An unknown name gives -1, for which FilterHides hides nothing.
  return -1;
}

PICLIST_ROW_LOOK RowStateLook(int state) {
  switch (state) {
    case PICLIST_STATE_BUSY: return {true, 20, false, true, false, false};
    case PICLIST_STATE_FAILED: return {false, 20, true, true, true, false};
    case PICLIST_STATE_UPLOADED: return {false, 40, false, false, false, true};
    default: return {false, 40, false, false, false, false};
  }
}

PICLIST_ASSOC_MARKS AssocMarks(int id, int partnerId) {
  if (partnerId < 0) return {false, false};
  // The lower id of a pair gets the second mark, the higher one the first: for 3 and 7, row 3 gets
  // {false, true}.
  return id < partnerId ? PICLIST_ASSOC_MARKS{false, true} : PICLIST_ASSOC_MARKS{true, false};
}
