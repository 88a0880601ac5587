// The compact player's time strip: the time bar with the time under its
// centre ("StaticOSD"), the scale buttons, the time selection and the
// analysis and download requests of the player's camera.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mfc/afxwin.h"
#include "mini/CMiniPlayTimeBar.h"

class CSkinCtrl;
class CSkinForm;

class CMiniPlayTimeWnd : public CWnd {
 public:
  static constexpr UINT kId = 4099;
  // The one text the strip shows in the program's message list (GBK).
  using MessageList = std::function<void(const std::string& gbk)>;
  // Asks for a span: the dialog's title (GBK), the proposal in, the choice
  // out; false when the user cancelled.
  using SpanAsk = std::function<bool(const std::string& gbkTitle, uint32_t& begin, uint32_t& end)>;
  // A skin message box (GBK text).
  using MessageBox = std::function<void(const std::string& gbk)>;

  CMiniPlayTimeWnd();
  ~CMiniPlayTimeWnd() override;

  BOOL CreateTimeWnd(CWnd* parent);
  void SetCameraIndexCode(const std::string& code) { m_strIndexCode = code; }
  void HideTimeButtons(int hide);
  CMiniPlayTimeBar& TimeBar() { return m_timeBar; }
  int GetScaleLevel() const { return m_nScaleLevel; }
  CSkinCtrl* Find(const char* name) const;

  void StartAnalysis();
  void StartDownload();
  int SendDownloadRrquest(const std::string& indexCode, uint32_t begin, uint32_t end, int type);

  void SetMessageList(MessageList list) { m_messageList = std::move(list); }
  void SetSpanAsk(SpanAsk ask) { m_spanAsk = std::move(ask); }
  void SetMessageBox(MessageBox box) { m_messageBox = std::move(box); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int OnCreate();
  void Layout();
  void OnTime(uint32_t t);
  void OnSkinClick(CSkinCtrl* ctrl);
  void SetScale(int level);
  bool MarkedOrAskedSpan(const char* utf8Title, uint32_t& begin, uint32_t& end);
  void OnDownloadToolResult(int taskId, int result);
  void ToList(const std::string& gbk) const;

  CMiniPlayTimeBar m_timeBar;
  CSkinForm* m_pForm = nullptr;
  std::string m_strIndexCode;
  int m_nScaleLevel = 3;
  MessageList m_messageList;
  SpanAsk m_spanAsk;
  MessageBox m_messageBox;
};
