// The picture list's decisions that do not need a window: the pop-up
// menu's enablement, the filter, the look of a row state, partner marks.
#pragma once

#include <string>

constexpr int PICLIST_MENU_OPEN_DIR = 101;
constexpr int PICLIST_MENU_UPLOAD = 102;
constexpr int PICLIST_MENU_DOWNLOAD = 103;
constexpr int PICLIST_MENU_PLAY = 104;
constexpr int PICLIST_MENU_REMOVE = 105;
constexpr int PICLIST_MENU_MARK = 106;

constexpr int PICLIST_STATE_BUSY = 0;
constexpr int PICLIST_STATE_IDLE = 1;
constexpr int PICLIST_STATE_FAILED = 2;
constexpr int PICLIST_STATE_UPLOADED = 3;

struct PICLIST_MENU_STATE {
  bool change = false;  // false: leave the items as they are
  bool download = false;
  bool play = false;
  bool mark = false;
};

// From the kinds among the selected rows.
PICLIST_MENU_STATE MenuEnablement(bool anyPicture, bool anyClip);

// 0 all, 1 pictures only, 2 clips and recordings only.
bool FilterHides(int filter, int kind);
// The filter a radio sets, -1 for another control. The radio labelled as
// pictures ("PiclistRbtnRec") shows pictures, the one labelled as
// recordings ("PiclistRbtnPic") clips and recordings.
int FilterOfRadio(const std::string& name);

struct PICLIST_ROW_LOOK {
  bool progress;
  int nameHeight;
  bool retry;
  bool cancel;
  bool result;
  bool uploaded;
};
PICLIST_ROW_LOOK RowStateLook(int state);

// The marks of a row with a partner in the same group: the smaller id
// points down to its partner, the larger up.
struct PICLIST_ASSOC_MARKS {
  bool up;
  bool down;
};
PICLIST_ASSOC_MARKS AssocMarks(int id, int partnerId);
