// The wall layout engine's exported interface.
//
// A layout handle is a layout window laid over a video wall: a grid of
// cells that can be merged, joined, split and selected, with floating
// (cruise) windows over it. Every function but Layout_CreateHandle,
// Layout_DestroyHandle and the process-wide cycle-plan functions takes the
// handle first and answers its failure value (false, 0, -1 or nothing) at
// once when the handle is null.
//
// The records below are ordinary C++ types: the library and its callers
// are built together against one standard library, so containers cross the
// boundary as they stand. Strings are narrow, in the system code page (GBK).
//
// Four functions were published under decorated standard-call names
// (_Layout_GetSpliceWndPos@8, _Layout_SetCruiseWndPos@16,
// _Layout_SetWndName@12, _Layout_SetCruiseWndName@16). Such names cannot be
// symbols here; the library exports them under the plain names below and
// GetProcAddress finds them under the decorated names too.
//
// Every notification to the owner that carries a payload carries a
// LayoutNotifyRecord* allocated for that one message; the receiver deletes
// it after reading, for posted and sent messages alike, also when it
// ignores the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "wall_layout/CyclePlanEntry.h"
#include "wall_layout/CyclePlanInfo.h"
#include "wall_layout/LayoutInfo.h"
#include "wall_layout/LayoutJointInfo.h"
#include "wall_layout/LayoutMessages.h"
#include "wall_layout/LayoutSplitInfo.h"
#include "wall_layout/LayoutWndInfo.h"
#include "winapi/wintypes.h"

using LayoutHandle = void*;

struct LayoutNotifyRecord {
  int32_t first;   // grid window (or sub-cell) id, or cruise key
  int32_t second;  // 0 for a grid window, else the cruise cell id
};

// Position of a cruise window as fractions of its parent area (the joint
// window for a key >= 0, the whole layout for key -1).
struct CruiseWndPos {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
};
static_assert(sizeof(CruiseWndPos) == 32);

// A cruise window never holds more than this many cells.
constexpr int32_t kCruiseMaxCells = 25;

struct CruiseWndInfo {
  int32_t key = -1;       // output: the joint head it floats over, or -1
  int32_t callerId = -1;  // the caller's own id; not read by the engine
  CruiseWndPos pos;
  int32_t rows = 1;       // 1..25, rows * cols <= 25
  int32_t cols = 1;
  int32_t cellCount = 1;  // 1..rows * cols
  std::vector<int32_t> cellIds;  // output only: the engine allocates them
  std::vector<int32_t> bindIds;
  std::vector<int32_t> areaIds;
  std::vector<int32_t> planNumbers;
};

struct GlobalCyclePlanEntry {
  HWND layoutWnd = 0;  // the inner layout window of a handle
  CyclePlanEntry entry;
};

struct GlobalCyclePlanInfo {
  std::string name;
  int32_t value = -1;
  std::list<GlobalCyclePlanEntry> entries;
  std::list<CyclePlanEntry> preview;
};

using CruiseWndList = std::list<CruiseWndInfo>;
using CruiseWndMap = std::map<int, CruiseWndList>;

#ifdef LAYOUT_EARLIER_BUILD
namespace earlier {
// The earlier library's cruise window record: one window with one index,
// no split and no per-cell lists.
struct CruiseWndInfo {
  int32_t key = -1;          // output: the key; not read (it is passed apart)
  int32_t index = -1;        // 1..2000: this index, refused when another window holds it; < 1: the smallest free one
  int32_t bindId = -1;
  int32_t cycleNumber = -1;  // -1: none; drawn as number + 1
  int32_t reserved = -1;     // written as -1, never read
  CruiseWndPos pos;
};
static_assert(sizeof(CruiseWndInfo) == 56);
using CruiseWndList = std::list<CruiseWndInfo>;
using CruiseWndMap = std::map<int, CruiseWndList>;

// A split: window w becomes n rows by n columns of sub-cells, ids
// w * 1000 + 1000 + k row by row.
struct LayoutSplitInfo {
  int32_t wnd = -1;
  int32_t n = 1;                // 1 removes the split; 2..4 split; others are skipped
  std::vector<int32_t> subIds;  // ignored on input, appended on output
};
static_assert(sizeof(LayoutSplitInfo) == 32);

// A joint (spliced) window: no area ID in this build.
struct LayoutJointInfo {
  int32_t head = -1;    // written on output; not read on input
  int32_t bindId = -1;
  std::vector<int32_t> cells;  // more than one makes a joint headed by the smallest
};
static_assert(sizeof(LayoutJointInfo) == 32);

struct LayoutInfo {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<std::vector<int32_t>> merges;  // each a list of cell ids to merge
  std::vector<LayoutSplitInfo> splits;
  std::vector<LayoutJointInfo> joints;
};
static_assert(offsetof(LayoutInfo, merges) == 8 && offsetof(LayoutInfo, splits) == 32 &&
              offsetof(LayoutInfo, joints) == 56);

// A window record as Layout_GetWndPosForFloat writes it (only x, y, width
// and height): no area ID and no name. The texts are wide strings of this
// standard library, so the record is larger than the ints alone suggest.
struct LayoutWndInfo {
  int32_t id = -1;
  int32_t bindId = -1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t state = 1;
  int32_t alarm = -1;
  std::wstring firstText;
  std::wstring secondText;
  std::wstring alarmKeywords;
};
static_assert(offsetof(LayoutWndInfo, height) == 20 && offsetof(LayoutWndInfo, firstText) == 32);
}  // namespace earlier
#endif

#define AMBREVO_API extern "C" __attribute__((visibility("default")))

// The same sources also build the earlier library (LAYOUT_EARLIER_BUILD):
// it publishes eleven functions only under their decorated names, through
// the name table, and splits windows into square grids of n x n.
// Its notifications pack their subject into lParam (LayoutPayload): id or
// key in the high 16 bits, cruise index in the low 16. No id above 65535 is
// ever sent: windows from 65 on are not split (their sub-cells would start
// at 66000) and a grid has at most 1000 windows; a key or index outside 16 bits
// would arrive cut to its low 16 bits.
#ifdef LAYOUT_EARLIER_BUILD
#define LAYOUT_DECORATED_API extern "C" __attribute__((visibility("hidden")))
#else
#define LAYOUT_DECORATED_API AMBREVO_API
#endif

// --- handles ---
AMBREVO_API LayoutHandle Layout_CreateHandle(HWND parent, bool framed, const RECT* rect);
AMBREVO_API void Layout_DestroyHandle(LayoutHandle* handle);
AMBREVO_API HWND Layout_GetHwnd(LayoutHandle h);
AMBREVO_API HWND Layout_GetLayoutWnd(LayoutHandle h);

// --- grid, splits, joints ---
AMBREVO_API bool Layout_PreSplitWnd(LayoutHandle h);
#ifdef LAYOUT_EARLIER_BUILD
// n from 1 (remove the split) to 4; windows from 65 on are refused, since
// their sub-cell ids do not fit the 16 bits a notification gives them.
AMBREVO_API bool Layout_SplitWnd(LayoutHandle h, int wnd, int n);
#else
AMBREVO_API bool Layout_SplitWnd(LayoutHandle h, int wnd, int rows, int cols);
#endif
AMBREVO_API bool Layout_IsSpliceWnd(LayoutHandle h, int wnd);
AMBREVO_API bool Layout_GetSpliceWnd(LayoutHandle h, int wnd, std::vector<int>* out);
AMBREVO_API bool Layout_GetSpliceWndPos(LayoutHandle h, LayoutWndInfo* out);
AMBREVO_API bool Layout_GetMergeWnd(LayoutHandle h, int wnd, std::vector<int>* out);
AMBREVO_API bool Layout_GetParentID(LayoutHandle h, int id, int* parent);
#ifdef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetLayout(LayoutHandle h, const earlier::LayoutInfo* info);
AMBREVO_API bool Layout_GetLayout(LayoutHandle h, earlier::LayoutInfo* info);
// Writes window and n and appends the sub-cell ids; the vector is not emptied.
AMBREVO_API bool Layout_GetSplitInfo(LayoutHandle h, int wnd, earlier::LayoutSplitInfo* out);
#else
AMBREVO_API bool Layout_SetLayout(LayoutHandle h, const LayoutInfo* info);
AMBREVO_API bool Layout_GetLayout(LayoutHandle h, LayoutInfo* info);
AMBREVO_API bool Layout_GetSplitInfo(LayoutHandle h, int wnd, LayoutSplitInfo* out);
#endif
AMBREVO_API bool Layout_SetGrid(LayoutHandle h, int rows, int cols);
AMBREVO_API bool Layout_GetGrid(LayoutHandle h, int* rows, int* cols);
AMBREVO_API bool Layout_SetWndPos(LayoutHandle h, int x, int y, int width, int height);
AMBREVO_API bool Layout_GetWndPos(LayoutHandle h, int* x, int* y, int* width, int* height);
AMBREVO_API void Layout_Refresh(LayoutHandle h);
AMBREVO_API void Layout_SetVisibleAreaWnd(LayoutHandle h, HWND wnd);
#ifdef LAYOUT_EARLIER_BUILD
LAYOUT_DECORATED_API bool Layout_GetWndPosForFloat(LayoutHandle h, int wnd, earlier::LayoutWndInfo* out, int sub);
#else
LAYOUT_DECORATED_API bool Layout_GetWndPosForFloat(LayoutHandle h, int wnd, LayoutWndInfo* out, int sub);
#endif

// --- selection and lookups ---
AMBREVO_API bool Layout_SetCurSelWnd(LayoutHandle h, int wnd, int cell);
AMBREVO_API bool Layout_GetSelWndList(LayoutHandle h, std::vector<int>* out);
AMBREVO_API bool Layout_ClearSelWndList(LayoutHandle h);
AMBREVO_API bool Layout_GetWndByBindID(LayoutHandle h, int* wndOrKey, int* cell, int id);
AMBREVO_API bool Layout_GetWndByPos(LayoutHandle h, int x, int y, int* wndOrKey, int* cell);
AMBREVO_API bool Layout_GetSwapWnd(LayoutHandle h, int* src, int* srcCell, int* dst, int* dstCell);
AMBREVO_API bool Layout_SwapWnd(LayoutHandle h, int key1, int cell1, int key2, int cell2);
LAYOUT_DECORATED_API int Layout_ConvertToLogicIndex(LayoutHandle h, int cell);
LAYOUT_DECORATED_API int Layout_ConvertToRealIndex(LayoutHandle h, int ordinal);

// --- modes and editing ---
AMBREVO_API bool Layout_SetOperMode(LayoutHandle h, int mode);
AMBREVO_API bool Layout_GetOperMode(LayoutHandle h, int* mode);
LAYOUT_DECORATED_API bool Layout_SetAlarmMode(LayoutHandle h, int mode);
LAYOUT_DECORATED_API bool Layout_GetAlarmMode(LayoutHandle h, int* mode);
AMBREVO_API bool Layout_IsMergeble(LayoutHandle h, int* rows, int* cols);
AMBREVO_API bool Layout_IsUnMergeble(LayoutHandle h, int wnd);
AMBREVO_API bool Layout_MergeArea(LayoutHandle h);
AMBREVO_API bool Layout_UnMergeArea(LayoutHandle h);
AMBREVO_API bool Layout_UnMergeAreaByID(LayoutHandle h, int id);
AMBREVO_API bool Layout_OpenWnd(LayoutHandle h);
AMBREVO_API bool Layout_CyclePlan(LayoutHandle h, bool on);
AMBREVO_API void Layout_Undo(LayoutHandle h);

// --- grid window records ---
LAYOUT_DECORATED_API bool Layout_SetWndAlarmKeywords(LayoutHandle h, int wnd, const std::string* keywords);
LAYOUT_DECORATED_API bool Layout_GetWndAlarmKeywords(LayoutHandle h, int wnd, std::string* out);
AMBREVO_API bool Layout_SetWndState(LayoutHandle h, int wnd, int state, int alarm);
AMBREVO_API bool Layout_GetWndState(LayoutHandle h, int wnd, int* state, int* alarm);
AMBREVO_API bool Layout_SetPlayState(LayoutHandle h, int wnd, bool playing);
AMBREVO_API bool Layout_SetPlaySpeed(LayoutHandle h, int wnd, int speed);
AMBREVO_API bool Layout_GetPlaySpeed(LayoutHandle h, int wnd, int* speed);
AMBREVO_API bool Layout_ShowWndText(LayoutHandle h, bool show);
// The second text is taken by value and released by the library.
AMBREVO_API bool Layout_SetWndText(LayoutHandle h, int wnd, const std::string* first, std::string second);
AMBREVO_API bool Layout_SetWndName(LayoutHandle h, int wnd, const std::string* name);
AMBREVO_API bool Layout_ShowBindID(LayoutHandle h, bool show);
AMBREVO_API bool Layout_BindWndID(LayoutHandle h, int wnd, int id);
AMBREVO_API bool Layout_GetWndBindID(LayoutHandle h, int wnd, int* id);
AMBREVO_API bool Layout_ShowAreaID(LayoutHandle h, bool show);
AMBREVO_API bool Layout_BindAreaID(LayoutHandle h, int wnd, int id);
AMBREVO_API bool Layout_GetWndAreaID(LayoutHandle h, int wnd, int* id);

// --- cruise windows (a key and a cell id; a cell alone is searched under every key) ---
AMBREVO_API bool Layout_GetCruiseWndParentID(LayoutHandle h, int cell, int* key);
AMBREVO_API bool Layout_GetCruiseWndContainerID(LayoutHandle h, int cell, int* id);
AMBREVO_API bool Layout_SetCruiseWndContainerID(LayoutHandle h, int cell, int id);
AMBREVO_API HWND Layout_GetCruiseWnd(LayoutHandle h, int key, int cell);
AMBREVO_API bool Layout_GetCruiseWndPos(LayoutHandle h, int key, int cell, CruiseWndPos* out);
AMBREVO_API bool Layout_SetCruiseWndPos(LayoutHandle h, int key, int cell, const CruiseWndPos* pos);
AMBREVO_API bool Layout_GetCruiseWndSizeMovePos(LayoutHandle h, int key, int cell, CruiseWndPos* out);
#ifdef LAYOUT_EARLIER_BUILD
AMBREVO_API bool Layout_SetCruiseWndList(LayoutHandle h, int key, const earlier::CruiseWndList* list);
AMBREVO_API bool Layout_GetCruiseWndList(LayoutHandle h, int key, earlier::CruiseWndList* out);
AMBREVO_API bool Layout_SetAllCruiseWnd(LayoutHandle h, const earlier::CruiseWndMap* all);
AMBREVO_API bool Layout_GetAllCruiseWnd(LayoutHandle h, earlier::CruiseWndMap* out);
#else
AMBREVO_API bool Layout_SetCruiseWndList(LayoutHandle h, int key, const CruiseWndList* list);
AMBREVO_API bool Layout_GetCruiseWndList(LayoutHandle h, int key, CruiseWndList* out);
AMBREVO_API bool Layout_SetAllCruiseWnd(LayoutHandle h, const CruiseWndMap* all);
AMBREVO_API bool Layout_GetAllCruiseWnd(LayoutHandle h, CruiseWndMap* out);
#endif
LAYOUT_DECORATED_API bool Layout_SetCruiseWndAlarmKeywords(LayoutHandle h, int key, int cell, const std::string* keywords);
LAYOUT_DECORATED_API bool Layout_GetCruiseWndAlarmKeywords(LayoutHandle h, int key, int cell, std::string* out);
AMBREVO_API bool Layout_SetCruiseWndState(LayoutHandle h, int key, int cell, int state, int alarm);
AMBREVO_API bool Layout_GetCruiseWndState(LayoutHandle h, int key, int cell, int* state, int* alarm);
AMBREVO_API bool Layout_SetCruiseWndPlayState(LayoutHandle h, int key, int cell, bool playing);
AMBREVO_API bool Layout_SetCruiseWndPlaySpeed(LayoutHandle h, int key, int cell, int speed);
AMBREVO_API bool Layout_GetCruiseWndPlaySpeed(LayoutHandle h, int key, int cell, int* speed);
AMBREVO_API bool Layout_SetCruiseWndText(LayoutHandle h, int key, int cell, const std::string* first,
                                         std::string second);
AMBREVO_API bool Layout_SetCruiseWndName(LayoutHandle h, int key, int cell, const std::string* name);
AMBREVO_API bool Layout_BindCruiseWndID(LayoutHandle h, int key, int cell, int id);
AMBREVO_API bool Layout_GetCruiseWndBindID(LayoutHandle h, int key, int cell, int* id);
AMBREVO_API bool Layout_BindCruiseWndAreaID(LayoutHandle h, int key, int cell, int id);
AMBREVO_API bool Layout_GetCruiseWndAreaID(LayoutHandle h, int key, int cell, int* id);
// False when the window cannot be made: a bad split, too few ids or no window.
#ifdef LAYOUT_EARLIER_BUILD
// False also when the window could not be made (a taken index among them).
LAYOUT_DECORATED_API bool Layout_AddCruiseWnd(LayoutHandle h, int key, const earlier::CruiseWndInfo* info);
#else
LAYOUT_DECORATED_API bool Layout_AddCruiseWnd(LayoutHandle h, int key, const CruiseWndInfo* info);
#endif
LAYOUT_DECORATED_API bool Layout_SetWndTop(LayoutHandle h, int key, int cell);
AMBREVO_API bool Layout_SetCruiseWndSplit(LayoutHandle h, int key, int cell, const CruiseWndInfo* info);
// Fills key, rows, cols, cell count and the per-cell vectors.
AMBREVO_API bool Layout_GetCruiseWndSplit(LayoutHandle h, int key, int cell, CruiseWndInfo* out);

// --- cycle plans ---
AMBREVO_API bool Layout_SetCyclePlan(LayoutHandle h, const CyclePlanInfo* plan);
AMBREVO_API bool Layout_GetCyclePlan(LayoutHandle h, CyclePlanInfo* out);
AMBREVO_API bool Layout_SetPreviewList(LayoutHandle h, const std::list<CyclePlanEntry>* list);
AMBREVO_API bool Layout_GetPreviewList(LayoutHandle h, std::list<CyclePlanEntry>* out);
// Process-wide: layouts joined into one numbering. A destroyed handle leaves it.
AMBREVO_API bool Layout_GlobalCyclePlan(const std::vector<LayoutHandle>* handles);
AMBREVO_API bool Layout_SetGlobalCyclePlan(const GlobalCyclePlanInfo* info);
AMBREVO_API void Layout_GetGlobalCyclePlan(GlobalCyclePlanInfo* out);
AMBREVO_API bool Layout_SetGlobalPreviewList(const std::list<CyclePlanEntry>* list);
AMBREVO_API std::list<CyclePlanEntry>* Layout_GetGlobalPreviewList(std::list<CyclePlanEntry>* out);
