// The wall view inside the send-to-wall dialog: one layout window of the
// layout engine per display area of the shown wall, placed where the area
// lies on the wall, every window bound to its wall window id. A click on a
// window becomes the dialog's selection.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Ambrevo.h"
#include "grisholt/CWndBase.h"
#include "pendrova/CTvwallClient.h"
#include "pendrova/ToWallSelection.h"

class CSkin;
class CSkinForm;

class CToWallLayout : public CWndBase {
 public:
  explicit CToWallLayout(ToWallSelection& selection) : selection_(selection) {}
  ~CToWallLayout() override;

  LPCSTR GetWindowClassName() const override { return "CToWallLayout"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;

  // The client and the wall the view shows; the box owner for its failures.
  void SetSource(CTvwallClient* client, int wallId, HWND boxOwner);
  void CreateLayout();
  void ChangeTvwall();
  void AdaptiveRegion();
  void Clear();
  std::string WindowUri(LayoutHandle handle, int key) const;

  const std::vector<LayoutHandle>& Handles() const { return handles_; }
  int ContentWidth() const { return contentWidth_; }
  int ContentHeight() const { return contentHeight_; }
  int WindowId(const std::string& uri) const;

  // Rows and columns of a split screen and of a floating window by window
  // count; false (1 x 1) for a count the tables do not list.
  static bool SplitDivision(int windows, int& rows, int& cols);
  static bool FloatDivision(int windows, int& rows, int& cols);

 private:
  bool BuildArea(const vms::DlpInfo& area, int wallId, bool& floatRefused, bool& layoutRefused);
  void SetLists(LayoutHandle h, const vms::DlpInfo& area, bool& floatRefused);
  void BindScreens(LayoutHandle h, const vms::DlpInfo& area);
  void BindJoints(LayoutHandle h, const vms::DlpInfo& area);
  void BindFloats(LayoutHandle h, const vms::DlpInfo& area);
  void Record(LayoutHandle h, int key, const vms::Wnd& wnd);
  void OnSelected(LayoutHandle h, const LayoutNotifyRecord& record);
  void DestroyHandles();
  void ShowFailure(const char* logText);

  ToWallSelection& selection_;
  bool initialised_ = false;
  CSkin* skin_ = nullptr;
  CSkinForm* form_ = nullptr;
  std::vector<LayoutHandle> handles_;
  std::map<LayoutHandle, int> areas_;
  int contentWidth_ = 0;
  int contentHeight_ = 0;
  std::map<LayoutHandle, std::map<int, std::string>> uris_;
  std::map<std::string, int> ids_;
  CTvwallClient* client_ = nullptr;
  int wallId_ = 0;
  HWND boxOwner_ = 0;
};
