// The tool-check control: tells a web page whether a local tool is
// installed, starts it, and raises the client's channel notices as events.
//
// No browser hosts it on this platform: a host program creates the object
// and calls its methods as a page's script would, and connects a sink for
// its event. The control's COM identity is kept below for such hosts.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "winapi/Resource.h"
#include "winapi/exports.h"

namespace wrenfeld {
// The window layer's result type and codes (S_OK, S_FALSE), so that a host
// including other controls' headers sees one set of them.
using HRESULT = ::HRESULT;

inline constexpr char kClsid[] = "{4D409E23-A845-46DC-9FE9-8AA243B7CB33}";
inline constexpr char kInterfaceIid[] = "{14D170C5-1D60-41AC-8E49-49BACA227677}";
inline constexpr char kEventsIid[] = "{CA46ECF6-BD3D-43FC-AFC0-60D605897C5D}";
inline constexpr char kTypeLibId[] = "{F8CF9A61-7EFD-4674-99F7-523A7F121D67}";
inline constexpr char kAppId[] = "{8CDBD651-91DF-464E-BE5C-4FDF65E0E0D4}";
inline constexpr char kProgId[] = "Wrenfeld.IQorCheckToolActi.1";
inline constexpr char kVersionIndependentProgId[] = "Wrenfeld.IQorCheckToolActive";
inline constexpr char kClassDescription[] = "IQorCheckToolActiveX Class";

// Which schemes a page may start: a ";"-separated list in this value under
// HKEY_CURRENT_USER; without it, only the client's own scheme.
inline constexpr char kSettingsKey[] = "Software\\Wrenfeld";
inline constexpr char kAllowedSchemesValue[] = "AllowedSchemes";
inline constexpr char kDefaultAllowedSchemes[] = "qorkavrel";
}  // namespace wrenfeld

// The event interface: called on the control's listener thread.
class IIQorCheckToolActiveXEvents {
 public:
  virtual ~IIQorCheckToolActiveXEvents() = default;
  virtual void NotifyFromApp(const std::u16string& bstrContext) = 0;
};

class __attribute__((visibility("default"))) CIQorCheckToolActiveX {
 public:
  CIQorCheckToolActiveX() = default;
  // Stops the listener: at most one 100 ms wait and a notice being raised.
  ~CIQorCheckToolActiveX();
  CIQorCheckToolActiveX(const CIQorCheckToolActiveX&) = delete;
  CIQorCheckToolActiveX& operator=(const CIQorCheckToolActiveX&) = delete;

  // *result 1 (S_OK) when the scheme's program exists, 0 (S_FALSE) when not.
  wrenfeld::HRESULT CheckToolStatus(const std::u16string& bstrHeader, long* result);
  // Starts the scheme's program with bstrCmd as its one argument: 1 started
  // (S_OK), -1 the start failed, 0 no program or a scheme not allowed.
  wrenfeld::HRESULT StartupToolByCmd(const std::u16string& bstrHeader, const std::u16string& bstrCmd, long* result);
  // 1 (S_OK) when the listener runs or was started before; 0 (S_FALSE)
  // when its thread could not be made.
  wrenfeld::HRESULT StartupAppAccpetor(long* result);

  // The connection point: a cookie for Unadvise, 0 for a null sink.
  unsigned Advise(IIQorCheckToolActiveXEvents* sink);
  void Unadvise(unsigned cookie);

  // The program registered for the scheme of a header ("scheme" or
  // "scheme:anything"), or "" when there is none.
  static std::string FindProtocolHandler(const std::string& header);

 private:
  void ListenerThread();
  void Fire_NotifyFromApp(const std::u16string& text);

  std::thread listener_;
  std::atomic<int> run_{0};
  std::recursive_mutex sinksLock_;  // a sink may unadvise from its event
  std::map<unsigned, IIQorCheckToolActiveXEvents*> sinks_;
  unsigned nextCookie_ = 1;
};
