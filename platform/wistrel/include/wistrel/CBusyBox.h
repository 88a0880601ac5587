// The busy indicator of the widget libraries (form "BusyWait" of the widget
// skin package): shown while the object lives.
#pragma once

#include <string>

#include "grisholt/CWndBase.h"

// The busy indicator: shown while the object lives.
class CBusyBox : public CWndBase {
 public:
  static constexpr const char* kClassName = "WidgetBusyBox";

  explicit CBusyBox(const std::string& gbkText);
  ~CBusyBox() override;
  LPCSTR GetWindowClassName() const override { return kClassName; }
};
