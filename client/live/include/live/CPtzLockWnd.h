// CPtzLockWnd: the PTZ panel's pop-up for how many minutes a PTZ lock holds
// the camera. Only its save button stores the minutes; the panel reads them
// when the lock is ticked.
#pragma once

#include <cstdint>

#include "grisholt/CWndBase.h"

class CSkinCtrl;
class CSkinForm;

class CPtzLockWnd : public CWndBase {
 public:
  static constexpr int kMinMinutes = 1;
  static constexpr int kMaxMinutes = 180;
  static constexpr int kWidth = 118;  // the form's size
  static constexpr int kHeight = 58;

  ~CPtzLockWnd() override;
  LPCSTR GetWindowClassName() const override { return "CPtzLockWnd"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND) override {}

  // A hidden tool-window pop-up owned by the panel.
  bool CreateLock(HWND panel);
  // The form's bottom-left corner at (x, y), kept on the monitor nearest
  // the cursor; then shown.
  void PlaceAt(int x, int y);
  int GetLockMinutes() const { return m_nLockMinutes; }

 private:
  CSkinCtrl* Find(const char* name) const;
  int EditValue() const;
  void SetEditValue(int minutes);
  void OnClick(CSkinCtrl* ctrl);

  CSkinForm* m_form = nullptr;
  CSkinCtrl* m_save = nullptr;
  CSkinCtrl* m_cancel = nullptr;
  CSkinCtrl* m_up = nullptr;
  CSkinCtrl* m_down = nullptr;
  CSkinCtrl* m_edit = nullptr;
  int m_nLockMinutes = 3;
  uint8_t m_editing = 1;
};
