// CCameraListWnd: the pane beside the play grid that lists the cameras of
// the launch requests, holds the play time range of playback requests and
// the preview cycle's controls. A double-click plays a camera, the pop-up
// menu downloads a span of it or removes it, rows are reordered by dragging;
// the preview cycle's camera order always follows the rows.
#pragma once

#include <cstdint>
#include <string>

#include "core/ICameraListWnd.h"
#include "dialogs/CalendarWnd.h"
#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;
struct SKIN_LIST_NOTIFY;

class CCameraListWnd : public CWnd, public ICameraListWnd {
 public:
  HWND CreateList(HWND parent) override;
  void DestroyList() override;
  void AddCamera(const TASK_BEGIN_INFO& record, int readd) override;
  void InsertCameraAt(const TASK_BEGIN_INFO& record, int position);
  void RemoveAll() override;
  void SetPlayTimeRange(int64_t begin, int64_t end) override;
  void GetPlayTimeRange(int64_t& begin, int64_t& end) override {
    begin = m_nBegin;
    end = m_nEnd;
  }
  // page 0 the live page, 1 the playback page, as the main dialog counts
  // them: the live page gets the preview cycle's and PTZ tools above the
  // rows, the playback page the play time range below them.
  void OnPageChange(int page) override;
  int GetCurPage() override { return m_nPage; }
  void SetPreviewCycle(int interval, int autoFlag) override;
  void SelectCamera(const std::string& indexCode) override;
  void TogglePreviewCycle();

  int RowCount() const;
  std::string RowText(int row) const;
  int ColumnWidth() const { return m_nColumnWidth; }
  int Interval() const { return m_nInterval; }
  CSkinCtrl* Find(const char* name) const;

 protected:
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnListNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnMenuCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnCalendarTime(WPARAM wParam, LPARAM lParam);
  void OnMove(int x, int y);
  DECLARE_MESSAGE_MAP()

 private:
  int FindRow(int id) const;
  void InsertRow(int position, int id, const TASK_BEGIN_INFO& record, bool failedSuffix);
  void RemoveRow(int row);
  void SetRowText(int row, const std::string& gbkText);
  void ShowTimes();
  void ShowIntervalFields(bool show);
  void OnConfigOK();
  void OnDoubleClick(int row);
  void OnRightClick();
  void OnDrop(int row);
  void Message(const char* utf8) const;

  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pList = nullptr;
  CCalendarWnd m_calendar;
  int64_t m_nBegin = 0;
  int64_t m_nEnd = 0;
  int m_nAuto = 0;
  int m_nInterval = 30;
  int m_nColumnWidth = 200;
  bool m_bDragging = false;
  int m_nDragRow = -1;
  int m_nPage = 0;  // the form is made with the live page's tools shown
};
