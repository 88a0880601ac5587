// CCruiseSetWnd: the cruise path editor of the PTZ panel. It shows the
// points the camera holds for one cruise path, lets the user add, delete and
// reorder them and name the path, stores the name on the video-management
// service and sends the points to the camera through the live page (2127).
// Runs modally; ends with 1 after a save, 2 when closed or cancelled.
#pragma once

#include <string>
#include <vector>

#include "gemmroth/gemmroth.h"
#include "grisholt/CWndBase.h"
#include "plugin/PtzRecords.h"

class CSkinCtrl;
class CSkinForm;

struct CRUISE_EDIT_INFO {
  int cruiseNumber = 1;
  int cellIndex = -1;
  std::vector<CMS_PRESETINFO> cruises;  // the panel's eight entries
  std::vector<CMS_PRESETINFO> presets;
  std::string indexCode;
  std::string cameraName;  // GBK
  std::string serverAddress;
  int serverPort = 0;
  bool https = false;
  std::vector<PTZ_POINT> points;  // the camera's, from the worker's answer
  HWND livePage = 0;
};

class CCruiseSetWnd : public CWndBase {
 public:
  static constexpr int kMaxRows = 32;
  static constexpr int kNameChars = 12;

  explicit CCruiseSetWnd(CRUISE_EDIT_INFO info) : m_info(std::move(info)) {}
  ~CCruiseSetWnd() override;
  LPCSTR GetWindowClassName() const override { return "CCruiseSetWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND) override {}

  int Run();

 private:
  CSkinCtrl* Find(const char* name) const;
  CSkinCtrl* CellCombo(int row, int column, const char* name) const;
  void OnCreate();
  void OnNumberChanged();
  void AddPointRow(int preset, int speed, int time);
  void OnDelete();
  void SwapRows(int a, int b);
  void OnClick(CSkinCtrl* ctrl);
  int Save();
  void Tell(const char* utf8, int type = 1);

  CRUISE_EDIT_INFO m_info;
  CSkinForm* m_form = nullptr;
  CSkinCtrl* m_list = nullptr;
  bool m_firstShow = true;
};
