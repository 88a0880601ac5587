// The skinned message box that the widget libraries (Wistrel for the
// client, Bexmoor for the wall plug-in) show. Its form comes from the skin
// package "skin\Public\Widgets\Widgets.dui".
#pragma once

#include <string>

#include "grisholt/CWndBase.h"

class CSkin;
class CSkinForm;
class CSkinCtrl;

// The widgets' own skin, opened on first use and kept for the process.
CSkin* WidgetSkin();

enum class InfoBoxKind { Notice, Question, Warning };

// A modal message box: OK for a notice, yes and no for a question.
class CInfoBox : public CWndBase {
 public:
  static constexpr const char* kClassName = "WidgetInfoBox";

  // Runs the box over `owner` (may be 0); 1 for OK or yes, 0 for no or the
  // close button, -1 when the box could not be made.
  static int Run(HWND owner, InfoBoxKind kind, const std::string& gbkText);

  LPCSTR GetWindowClassName() const override { return kClassName; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CInfoBox(InfoBoxKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  CSkinCtrl* Find(const char* name) const;
  void Build();

  InfoBoxKind kind_;
  std::string text_;
  CSkinForm* form_ = nullptr;
};
