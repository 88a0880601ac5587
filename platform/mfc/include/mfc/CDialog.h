// CDialog: a top-level window that runs modally (DoModal) or stays as a
// modeless window created hidden (Create).
//
// There are no dialog resources: a dialog starts at the size given to its
// constructor (or with SetInitialRect) and its content is whatever the
// derived class puts on it, normally a skin form built in OnInitDialog.
// Enter and Esc reach OnOK and OnCancel through PreTranslateMessage, as the
// platform's dialog manager routes them.
#pragma once

#include "mfc/CWnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog until EndDialog; returns the code given to it, or -1
  // when the window could not be created.
  virtual INT_PTR DoModal();
  // Modeless: creates the window hidden and runs OnInitDialog.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* msg) override;

  void SetInitialRect(const RECT& rect) { initialRect_ = rect; }
  UINT GetTemplateId() const { return templateId_; }
  bool IsModal() const { return modal_; }

  static const AFX_MSGMAP* GetThisMessageMap();

 protected:
  const AFX_MSGMAP* GetMessageMap() const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CWnd* m_pParentWnd;

 private:
  BOOL CreateDialogWindow(CWnd* parent);

  UINT templateId_;
  RECT initialRect_{0, 0, 400, 300};
  bool modal_ = false;
  bool ended_ = false;
  int result_ = -1;
};
