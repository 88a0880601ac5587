// Building the wall view from the wall model: the engine gets the grid,
// merges, joints and splits of each display area, then the floating and
// joint sub-windows as cruise lists, then the bindings and states that make
// windows selectable.
#include "pendrova/CToWallLayout.h"

#include <algorithm>

#include "bexmoor/Bexmoor.h"
#include "mirrel/mirrel.h"
#include "polvenna/Polvenna.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr const char* kFile = "CToWallLayout.cpp";

struct Division {
  int windows;
  int rows;
  int cols;
};

// Keyed by the number of windows. The pair is looked up, not computed, and need not multiply to
// the key: 13 gives 4 and 3.
constexpr Division kSplit[] = {{1, 1, 1},   {3, 1, 3},   {4, 2, 2},   {6, 2, 3},   {8, 2, 4},   {9, 3, 3},
                               {12, 3, 4},  {13, 4, 3},  {16, 4, 4},  {100, 6, 1}, {102, 6, 2}, {103, 6, 3},
                               {104, 7, 1}, {105, 7, 2}, {106, 7, 4}, {200, 8, 3}, {201, 9, 4}, {202, 10, 4}};
constexpr Division kFloat[] = {{1, 1, 1}, {4, 2, 2}, {9, 3, 3}, {12, 3, 4}, {13, 4, 3}, {16, 4, 4}};

// An unlisted count such as 5 returns false but still sets 1 x 1, so callers that ignore the
// result get a defined division.
template <size_t N>
bool Lookup(const Division (&table)[N], int windows, int& rows, int& cols) {
  rows = cols = 1;
  for (const Division& d : table) {
    if (d.windows != windows) continue;
    rows = d.rows;
    cols = d.cols;
    return true;
  }
  return false;
}

// "<decoder>_<screen>" as the view labels a window.
std::string WindowText(const vms::Wnd& wnd) {
  std::string text;
  // Either part may be absent; without a decoder the text starts with the underscore.
  if (wnd.has_decoder()) text = CTvwallClient::UTF8ToGB(wnd.decoder().name().c_str());
  if (wnd.has_monitor_name()) text += "_" + wnd.monitor_name();
  return text;
}

}  // namespace

bool CToWallLayout::SplitDivision(int windows, int& rows, int& cols) { return Lookup(kSplit, windows, rows, cols); }
bool CToWallLayout::FloatDivision(int windows, int& rows, int& cols) { return Lookup(kFloat, windows, rows, cols); }

CToWallLayout::~CToWallLayout() { DestroyHandles(); }

void CToWallLayout::SetSource(CTvwallClient* client, int wallId, HWND boxOwner) {
  client_ = client;
  wallId_ = wallId;
  boxOwner_ = boxOwner;
}

// A null logText shows the message box but writes no log entry.
void CToWallLayout::ShowFailure(const char* logText) {
  InfoCtrlShow(boxOwner_, INFO_DIALOG_NOTICE, Polvenna_Text("LANTW_MSG_GET_TVWALL_FAILED").c_str());
  if (logText != nullptr) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <%s>", kFile, __LINE__, "CToWallLayout::CreateLayout", logText);
  }
}

// Empties the handle list alone. The maps keyed by these handles are cleared separately, by
// CreateLayout and Clear.
void CToWallLayout::DestroyHandles() {
  for (LayoutHandle h : handles_) Layout_DestroyHandle(&h);
  handles_.clear();
}

// Fills both directions of the lookup: layout and key to URI for WindowUri, URI to window id for
// WindowId. Keys of screens and their sub-windows are zero or positive, cells of cruise lists are
// stored negated. A repeated key or URI takes the latest value.
void CToWallLayout::Record(LayoutHandle h, int key, const vms::Wnd& wnd) {
  uris_[h][key] = wnd.wnd_uri();
  ids_[wnd.wnd_uri()] = wnd.wnd_id();
}

void CToWallLayout::CreateLayout() {
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <CreateLayout>", kFile, __LINE__, "CToWallLayout::CreateLayout");
  // The old handles go first, then the maps that use them as keys, so even an early return leaves
  // an empty view rather than a mix of two walls.
  DestroyHandles();
  areas_.clear();
  uris_.clear();
  ids_.clear();
  contentWidth_ = contentHeight_ = 0;
  if (client_ == nullptr) {
    ShowFailure("\xB4\xB4\xBD\xA8layout\xCA\xA7\xB0\xDC\xA3\xAC\xC3\xBB\xD3\xD0\xB5\xD7\xB2\xE3\xD2\xB5\xCE\xF1\xBD\xD3\xBF\xDA");
    return;
  }
  // A copy: the model is only read here, and the switch thread refreshes it.
  const vms::Tvwall* cached = client_->GetTvwall(wallId_);
  if (cached == nullptr) {
    ShowFailure(nullptr);
    return;
  }
  const vms::Tvwall wall = *cached;
  // The flags collect refusals over all areas, so the user gets at most one notice of each kind.
  bool floatRefused = false;
  bool layoutRefused = false;
  for (const vms::DlpInfo& area : wall.dlp_list()) {
    // False means the engine gave no layout handle, and the build stops there. A refused grid
    // returns true, so the remaining areas are still built.
    if (!BuildArea(area, wall.tvwall_id(), floatRefused, layoutRefused)) return;
  }
  Layout_GlobalCyclePlan(&handles_);
  if (layoutRefused) {
    // The wall server's model is outside input: an area whose grid the
    // engine refuses is left out, and the user is told rather than shown a
    // part of the wall without a word.
    InfoCtrlShow(boxOwner_, INFO_DIALOG_NOTICE, CTvwallClient::UTF8ToGB("大屏布局无法显示，已略过该区域").c_str());
  }
  if (floatRefused) {
    // The engine holds at most 25 cells in a floating window; such a window
    // is not shown, and the user is told rather than left to wonder.
    InfoCtrlShow(boxOwner_, INFO_DIALOG_NOTICE,
                 "\xB8\xA1\xB6\xAF\xB4\xB0\xBF\xDA\xB5\xC4\xB4\xB0\xBF\xDA\xCA\xFD\xB3\xAC\xB9\xFD" "25\xA3\xAC\xCE\xB4"
                 "\xCF\xD4\xCA\xBE");
  }
}

// Builds one display area in a fixed order: the grid with merges, joints and splits, then the
// cruise lists, then bindings, states and texts. The later steps look up windows that the earlier
// ones gave to the engine.
bool CToWallLayout::BuildArea(const vms::DlpInfo& area, int wallId, bool& floatRefused, bool& layoutRefused) {
  RECT empty{0, 0, 0, 0};
  LayoutHandle h = Layout_CreateHandle(m_hWnd, false, &empty);
  if (h == nullptr) return false;
  Layout_PreSplitWnd(h);
  Layout_ShowWndText(h, true);
  ::MoveWindow(Layout_GetHwnd(h), area.left(), area.top(), area.width(), area.height(), TRUE);
  Layout_Refresh(h);
  // Tracks the right and bottom edges of the whole wall: an area at left 1920 with width 1920
  // extends it to 3840. AdaptiveRegion scales against these two values.
  contentWidth_ = std::max(contentWidth_, area.left() + area.width());
  contentHeight_ = std::max(contentHeight_, area.top() + area.height());
  handles_.push_back(h);
  areas_[h] = area.dlp_id();

  LayoutInfo info;
  info.rows = area.row();
  info.cols = area.col();
  for (const vms::MonitorGroup& group : area.group()) info.merges.emplace_back(group.pos().begin(), group.pos().end());
  for (const vms::JointWnd& joint : area.joint_list()) {
    // A joint without cells has no head cell. SetLists and BindJoints make the same test before
    // they read pos_list(0).
    if (joint.pos_list_size() == 0) continue;
    LayoutJointInfo j;
    j.bindId = joint.wnd_base().wnd_id();
    j.areaId = joint.wnd_base().area_id();
    j.cells.assign(joint.pos_list().begin(), joint.pos_list().end());
    info.joints.push_back(j);
  }
  for (const vms::Monitor& screen : area.monitor_list()) {
    if (!screen.attached()) continue;
    LayoutSplitInfo split;
    split.wnd = screen.pos();
    // The result is ignored on purpose of the default: a count missing from the table is passed as
    // 1 x 1, while division still carries the real count.
    SplitDivision(screen.wnd_list_size(), split.rows, split.cols);
    split.division = screen.wnd_list_size();
    info.splits.push_back(split);
  }
  if (!Layout_SetLayout(h, &info)) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <layout %d x %d of area %d refused>", kFile, __LINE__,
                 "CToWallLayout::BuildArea", area.row(), area.col(), area.dlp_id());
    layoutRefused = true;
    // The handle was pushed last, so pop_back removes this one. Both containers must forget it
    // before it is destroyed, or DestroyHandles would destroy it a second time.
    handles_.pop_back();
    areas_.erase(h);
    Layout_DestroyHandle(&h);
    return true;
  }
  // Must come before BindJoints and BindFloats, which find their cells through the bind ids these
  // lists carry.
  SetLists(h, area, floatRefused);

  // Bounded by the grid the engine drew, not by the model's numbers.
  int rows = 0, cols = 0;
  Layout_GetGrid(h, &rows, &cols);
  const int cells = rows * cols;
  const std::string none;
  for (int k = 0; k < cells; ++k) {
    // Every cell starts with state 2; the Bind methods later set state 1 on the cells that show a
    // window.
    Layout_SetWndState(h, k, 2, -1);
    const vms::Monitor* screen = client_->GetMonitor(wallId, area.dlp_id(), k);
    if (screen == nullptr) continue;
    if (!screen->attached()) {
      Layout_SetWndState(h, k, 130, -1);
    } else {
      Layout_SetWndText(h, k, &none, CTvwallClient::UTF8ToGB(screen->decoder_name().c_str()) + "_" +
                                          screen->monitor_name());
    }
  }
  Layout_SetOperMode(h, 2);
  BindScreens(h, area);
  BindJoints(h, area);
  BindFloats(h, area);
  // A virtual LED whose id the engine does not know is skipped.
  for (const vms::VirtualLedInfo& led : area.virtualed_list()) {
    int key = 0, cell = 0;
    if (Layout_GetWndByBindID(h, &key, &cell, led.id())) Layout_SetCruiseWndState(h, key, cell, 0x4000, -1);
  }
  ::ShowWindow(Layout_GetHwnd(h), SW_SHOW);
  return true;
}

// Hands the engine one list per joint, under the joint's head cell, and one list for all floating
// windows of the area, under -1. callerId holds the window's layer, so sorting by it puts lower
// layers first.
void CToWallLayout::SetLists(LayoutHandle h, const vms::DlpInfo& area, bool& floatRefused) {
  auto byId = [](const CruiseWndInfo& a, const CruiseWndInfo& b) { return a.callerId < b.callerId; };
  for (const vms::JointWnd& joint : area.joint_list()) {
    if (joint.pos_list_size() == 0) continue;
    CruiseWndList list;
    for (const vms::Wnd& wnd : joint.wnd_list()) {
      CruiseWndInfo info;
      info.key = joint.pos_list(0);
      info.callerId = wnd.layer();
      // Positions inside a joint are in units of 1/2048 of its size: a left of 512 becomes 0.25.
      info.pos = {wnd.wnd_left() / 2048.0, wnd.wnd_top() / 2048.0, wnd.wnd_width() / 2048.0, wnd.wnd_height() / 2048.0};
      info.bindIds = {wnd.wnd_id()};
      info.areaIds = {wnd.area_id()};
      info.planNumbers = {-1};
      list.push_back(info);
    }
    list.sort(byId);
    Layout_SetCruiseWndList(h, joint.pos_list(0), &list);
  }
  CruiseWndList floats;
  // Floating windows are measured against the whole area at 128 units per cell: with 4 columns the
  // width is 512 units, so a left of 256 becomes 0.5.
  const double across = area.col() * 128.0;
  const double down = area.row() * 128.0;
  for (const vms::FloatWnd& f : area.floatwmd_list()) {
    if (f.wnd_list_size() == 0) continue;
    if (f.wnd_list_size() > kCruiseMaxCells) {
      floatRefused = true;
      continue;
    }
    CruiseWndInfo info;
    info.callerId = f.layer();
    info.pos = {f.left() / across, f.top() / down, f.width() / across, f.height() / down};
    info.cellCount = f.wnd_list_size();
    FloatDivision(f.wnd_list_size(), info.rows, info.cols);
    // The three vectors grow together, so an index means the same cell in each.
    for (const vms::Wnd& wnd : f.wnd_list()) {
      info.bindIds.push_back(wnd.wnd_id());
      info.areaIds.push_back(wnd.area_id());
      info.planNumbers.push_back(-1);
    }
    floats.push_back(info);
  }
  floats.sort(byId);
  Layout_SetCruiseWndList(h, -1, &floats);
}

void CToWallLayout::BindScreens(LayoutHandle h, const vms::DlpInfo& area) {
  for (const vms::Monitor& screen : area.monitor_list()) {
    if (!screen.attached()) continue;
    // A screen with no windows also takes this branch and loops zero times, so wnd_list(0) below
    // is read just when there is exactly one window.
    if (screen.wnd_list_size() != 1) {
      for (int n = 0; n < screen.wnd_list_size(); ++n) {
        const vms::Wnd& wnd = screen.wnd_list(n);
        // The key is (pos + 1) * 1000 + n: window 3 of the screen at position 2 gets 3003. The
        // added 1000 keeps the sub-windows of position 0 clear of plain cell keys below 1000.
        const int sub = screen.pos() * 1000 + 1000 + n;
        Layout_BindWndID(h, sub, wnd.wnd_id());
        Layout_BindAreaID(h, sub, wnd.area_id());
        Layout_SetWndState(h, sub, 1, -1);
        Record(h, sub, wnd);
      }
    } else if (!screen.joint()) {
      // A single window on a joined screen is left to BindJoints, which records the joint under
      // its head cell.
      const vms::Wnd& wnd = screen.wnd_list(0);
      Layout_BindWndID(h, screen.pos(), wnd.wnd_id());
      Layout_BindAreaID(h, screen.pos(), wnd.area_id());
      Layout_SetWndState(h, screen.pos(), 1, -1);
      Record(h, screen.pos(), wnd);
    }
  }
}

// The base window belongs to the head cell itself; the sub-windows are cruise cells found by their
// bind id.
void CToWallLayout::BindJoints(LayoutHandle h, const vms::DlpInfo& area) {
  const std::string none;
  for (const vms::JointWnd& joint : area.joint_list()) {
    if (joint.pos_list_size() == 0) continue;
    const int head = joint.pos_list(0);
    if (joint.has_wnd_base()) {
      Record(h, head, joint.wnd_base());
      Layout_SetWndState(h, head, 1, -1);
      Layout_SetWndText(h, head, &none, WindowText(joint.wnd_base()));
    }
    for (const vms::Wnd& wnd : joint.wnd_list()) {
      int key = 0, cell = 0;
      if (!Layout_GetWndByBindID(h, &key, &cell, wnd.wnd_id())) continue;
      // The negated cell number keeps cruise cells apart from screen keys. OnSelected builds the
      // same negative key to find the URI again.
      Record(h, -cell, wnd);
      Layout_SetCruiseWndState(h, key, cell, 1, -1);
      Layout_SetCruiseWndContainerID(h, cell, joint.virtual_id());
      Layout_SetCruiseWndText(h, key, cell, &none, WindowText(wnd));
    }
  }
}

void CToWallLayout::BindFloats(LayoutHandle h, const vms::DlpInfo& area) {
  const std::string none;
  for (const vms::FloatWnd& f : area.floatwmd_list()) {
    for (const vms::Wnd& wnd : f.wnd_list()) {
      int key = 0, cell = 0;
      // Floating windows with too many cells were not put in the list by SetLists, so this lookup
      // is expected to miss them.
      if (!Layout_GetWndByBindID(h, &key, &cell, wnd.wnd_id())) continue;
      Record(h, -cell, wnd);
      Layout_SetCruiseWndContainerID(h, cell, f.id());
      Layout_SetCruiseWndState(h, key, cell, 1, -1);
      if (wnd.has_decoder()) {
        Layout_SetCruiseWndText(h, key, cell, &none, CTvwallClient::UTF8ToGB(wnd.decoder().name().c_str()));
      }
    }
  }
}
