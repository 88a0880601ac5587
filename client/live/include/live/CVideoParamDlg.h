// The video-parameter dialog of one play cell: colour and seven optional
// effects, every change sent to the play worker at once.
#pragma once

#include "protocol/PlayCtrlParams.h"
#include "mfc/CDialog.h"

class CSkinForm;
class CSkinCtrl;

class CVideoParamDlg : public CDialog {
 public:
  static constexpr UINT IDD = 106;

  explicit CVideoParamDlg(CWnd* parent = nullptr);

  void SetWndKey(int key) { m_param.windowKey = key; }
  int GetWndKey() const { return m_param.windowKey; }
  // Shows the values with every optional effect off; sends nothing.
  void SetVideoParam(const VIDEO_PARAM_INFO& in);
  // The values the controls show.
  void GetVideoParam(VIDEO_PARAM_INFO& out);
  int GetCurrentPage() const { return m_nPage; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnSliderMoved(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* Find(const char* name) const;
  void ApplyParams();
  void ReadParams();
  void SendParams();
  void FollowSlider(CSkinCtrl* ctrl, int page);
  bool ClickPage(CSkinCtrl* ctrl);
  bool ClickDefault(CSkinCtrl* ctrl);

  CSkinForm* m_pForm = nullptr;
  int m_nPage = 1;
  VIDEO_PARAM m_param;
};
