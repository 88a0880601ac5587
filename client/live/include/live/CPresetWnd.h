// CPresetWnd: the preset editor of the PTZ panel. It stores a preset's name
// on the video-management service and then tells the camera to store the
// preset position (PTZ command 8 through the live page). Runs modally; ends
// with 1 after a save, 2 when closed or cancelled.
#pragma once

#include <string>
#include <vector>

#include "gemmroth/gemmroth.h"
#include "grisholt/CWndBase.h"

class CSkinCtrl;
class CSkinForm;

struct PRESET_EDIT_INFO {
  int presetNumber = 0;  // below 1: the lowest free number is proposed
  std::vector<CMS_PRESETINFO> presets;
  std::string indexCode;
  std::string cameraName;  // GBK
  std::string serverAddress;
  int serverPort = 0;
  bool https = false;
  int cellIndex = -1;
  int speed = 4;
  HWND livePage = 0;
};

class CPresetWnd : public CWndBase {
 public:
  static constexpr int kNameChars = 12;

  explicit CPresetWnd(PRESET_EDIT_INFO info) : m_info(std::move(info)) {}
  ~CPresetWnd() override;
  LPCSTR GetWindowClassName() const override { return "CPresetWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND) override {}

  // Creates the pop-up owned by the live page and runs it; 1 saved, 2 not.
  int Run();

 private:
  CSkinCtrl* Find(const char* name) const;
  void OnCreate();
  void OnNumberChanged();
  void OnNameChanged();
  void OnNameLeft();
  void ShowNumber(int number);
  void Save();
  void Refuse(const char* utf8);

  PRESET_EDIT_INFO m_info;
  CSkinForm* m_form = nullptr;
  std::string m_lastName;  // GBK, the last accepted name
};
