// The picture list pane of the main dialog: the snapshots and clips taken
// since start-up, grouped by camera, with the recording-download rows.
// Everything runs on the user-interface thread; the upload threads reach it
// only through posted messages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/IPicListWnd.h"
#include "core/PicListItemInfo.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "mfc/afxwin.h"

class CAutoNotifyWnd;
class CSkinCtrl;
class CSkinForm;
class CSkinMenu;

constexpr UINT WM_PICLIST_PICTURE_ADD = 2024;

class CPicListInfoDlg : public CWnd, public IPicListWnd {
 public:
  // A chosen span, or false when the operator cancelled.
  using SpanChooser = std::function<bool(CWnd* parent, int64_t& begin, int64_t& end)>;
  // Worker commands 7 and 8 (process key 1); the result of the send.
  using WorkerSender = std::function<int(int cmd, const void* payload, int size)>;

  explicit CPicListInfoDlg(CWnd* parent = nullptr);
  ~CPicListInfoDlg() override;

  // IPicListWnd
  HWND CreateList(HWND parent) override;
  void DestroyList() override;
  void ShowUploadButton(bool show) override;
  void Fun_AddSnapInfo(const SNAP_FILE_INFO& file) override { AddSnapInfo(file); }
  void AddDownloadItem(const std::string& indexCode, int64_t begin, int64_t end, int partner, int type) override {
    AddDownloadRow(indexCode, begin, end, partner, type);
  }

  // The new row id, or -1 for a path without a folder.
  int AddSnapInfo(const SNAP_FILE_INFO& file);
  // The new row id, or -1 when the camera has no valid record.
  int AddDownloadRow(const std::string& indexCode, int64_t begin, int64_t end, int partner, int type);
  int SendDownloadRrquest(const std::string& indexCode, int64_t begin, int64_t end, int rowId, int partner, int type);

  // The time-range dialog of the playback page; without one the proposed
  // span is taken as it is.
  void SetSpanChooser(SpanChooser chooser) { m_spanChooser = std::move(chooser); }
  void SetWorkerSender(WorkerSender sender) { m_workerSender = std::move(sender); }
  // The application's message list (texts of 2035 reports).
  void SetMessageSink(std::function<void(const std::string&)> sink) { m_messageSink = std::move(sink); }

  const std::map<int, PICLIST_ITEM_INFO>& Items() const { return m_items; }
  CSkinCtrl* FindCtrl(const char* name) const;
  CSkinCtrl* RowCtrl(int rowId, const char* name) const;
  int Filter() const { return m_nFilter; }
  CAutoNotifyWnd* Toast() const { return m_pToast; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  void OnPictureAdd(int rowId);
  void OnSkinButton(CSkinCtrl* ctrl);
  void OnListNotify(const struct SKIN_LIST_NOTIFY* notify);
  void OnMenuCommand(int id);
  void OnUploadProgress(int rowId, int percent);
  void OnUploadResult(int rowId, int code);
  void OnDownloadProgress(int rowId, int percent);
  void OnDownloadToolResult(int rowId, int code);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);

  void AddItemToList(int rowId);
  void SetItemState(int rowId, int state);
  void SetFilter(int filter);
  void ApplyFilter(int rowId);
  void UpdateAssocMarks(int rowId);
  void HideAssocMarks(int rowId);
  void RemoveItem(int rowId);
  void RemoveFromList(int rowId, bool dropEmptyGroup);
  void ClearAll();
  void OpenSelectedFolders();
  void ShowPopupMenu();
  void ShowUploadPanel(bool show);
  std::vector<int> SelectedIds() const;
  int GroupOf(const std::string& indexCode) const;

  void UploadSelected(int mode);
  int CountUploadable(const std::vector<int>& selected) const;
  size_t UploadItem(const std::vector<int>& selected, size_t at, const std::string& caseNumber,
                    const std::string& name, int index, int total);
  void StartMarkTool(int rowId);
  void ReloadThumbnail(int rowId);
  void DownloadAroundPicture(int rowId);
  void CancelDownload(int rowId);
  void RetryDownload(int rowId);
  void PostFinishedDownloadLog(const PICLIST_ITEM_INFO& item);
  void SendWorker(int cmd, const void* payload, int size);
  void SendStopDownload(int rowId);

  CWnd* m_pParent;
  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pList = nullptr;
  CSkinMenu* m_pMenu = nullptr;
  CAutoNotifyWnd* m_pToast = nullptr;
  std::map<int, PICLIST_ITEM_INFO> m_items;
  std::map<std::string, int> m_cameraGroups;
  int m_nNextId = 0;
  int m_nNextGroup = 100;
  int m_nFilter = 0;
  std::string m_strMarkToolPath;
  SpanChooser m_spanChooser;
  WorkerSender m_workerSender;
  std::function<void(const std::string&)> m_messageSink;
};
