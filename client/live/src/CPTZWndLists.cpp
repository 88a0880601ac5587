// The panel's preset and cruise-path name lists: fetched from the
// video-management service on the panel's task thread, handed back to the
// window with 5024, and shown in the two combos.
#include <cstdio>
#include <cstring>
#include <memory>

#include "PtzSkinHelpers.h"
#include "codepage/codepage.h"
#include "live/CPTZWnd.h"
#include "markup/Markup.h"
#include "ossimar/Runable.h"
#include "winapi/winuser.h"

namespace {

using namespace ptzskin;

// Builds a standalone record, so next stays null. The name is cut to 63 bytes, not characters,
// before it is copied.
CMS_PRESETINFO NewRecord(int number, const std::string& name, int kind) {
  CMS_PRESETINFO record{};
  record.num = number;
  codepage::CopyField(record.name, name.substr(0, 63));
  record.flag = 1;
  record.type = kind;
  record.next = nullptr;
  return record;
}

// The panel, the camera and the endpoint as they were when the load was asked for.
class CLoadPtzListsTask : public ossimar::Runable {
 public:
  CLoadPtzListsTask(HWND panel, std::string code, std::string address, int port, bool https)
      : panel_(panel), code_(std::move(code)), address_(std::move(address)), port_(port), https_(https) {}
  // Makes two requests on the task thread, kind 0 for presets and kind 1 for cruise paths. It
  // reads its own copies of the camera and endpoint, so the panel may change camera meanwhile.
  void Run() override {
    auto result = std::make_unique<PTZ_LISTS_RESULT>();
    codepage::CopyField(result->indexCode, 127, code_.c_str());
    std::string answer;
    VmsCuClient_GetPresetInfo(code_, address_, port_, https_, 0, answer);
    result->presets = ParsePtzRows(answer);
    // Cleared so that a second request that writes nothing cannot leave preset rows to be read as
    // cruise paths.
    answer.clear();
    VmsCuClient_GetPresetInfo(code_, address_, port_, https_, 1, answer);
    result->cruises = ParsePtzRows(answer);
    // The window owns the result once the message is queued; if posting fails, the unique_ptr
    // keeps it and frees it.
    if (::PostMessageA(panel_, WM_PTZ_LISTS_LOADED, reinterpret_cast<WPARAM>(result.get()), 0)) result.release();
  }

 private:
  HWND panel_;
  std::string code_;
  std::string address_;
  int port_;
  bool https_;
};

}  // namespace

// An empty answer, unparsable XML or a missing rows element gives an empty list. A row with
// indexNo 3 and name Gate becomes a record with num 3.
std::vector<CMS_PRESETINFO> ParsePtzRows(const std::string& answer) {
  std::vector<CMS_PRESETINFO> rows;
  CMarkup xml;
  if (answer.empty() || !xml.SetDoc(answer) || !xml.FindElem("rows")) return rows;
  xml.IntoElem();
  while (xml.FindElem("row"))
    rows.push_back(NewRecord(std::atoi(xml.GetAttrib("indexNo").c_str()), xml.GetAttrib("name"),
                             std::atoi(xml.GetAttrib("type").c_str())));
  return rows;
}

void CPTZWnd::ReloadPtzLists() {
  // Without a video-management service there are no names to ask for.
  if (m_vmsAddress.empty()) return;
  if (!m_loopStarted) m_loopStarted = m_loop.Start();
  // Loads still waiting in the queue are dropped first, since the newest request replaces them.
  m_loop.ClearTask();
  m_loop.PostTask(new CLoadPtzListsTask(m_hWnd, m_state.indexCode, m_vmsAddress, m_vmsPort, m_vmsHttps != 0), false);
}

void CPTZWnd::OnPtzListsLoaded(PTZ_LISTS_RESULT* loaded) {
  // Ownership is taken before any test, so the early return frees the result too. Lists for a
  // camera the panel has since left are dropped.
  std::unique_ptr<PTZ_LISTS_RESULT> result(loaded);
  if (!result || m_state.indexCode != result->indexCode) return;
  SetText(m_presetEdit, "");
  if (m_presetCombo) SkinCombo_SetEditText(m_presetCombo, "");
  FillPresetCombo(result->presets);
  SetText(m_cruiseEdit, "巡航路径1");
  if (m_cruiseCombo) SkinCombo_SetEditText(m_cruiseCombo, "");
  FillCruiseCombo(result->cruises);
  ValidateCruiseEdit();
  ValidatePresetEdit();
}

void CPTZWnd::FillPresetCombo(const std::vector<CMS_PRESETINFO>& list) {
  m_presets.clear();
  if (!m_presetCombo) return;
  const int selected = SkinCombo_GetCount(m_presetCombo) == 0 ? -1 : SkinCombo_GetCurSel(m_presetCombo);
  SkinCombo_ResetContent(m_presetCombo);
  for (const CMS_PRESETINFO& record : list) {
    m_presets.push_back(record);
    const int item = SkinCombo_AddItem(m_presetCombo, record.name);
    SkinCombo_SetItemData(m_presetCombo, item, static_cast<intptr_t>(record.num));
  }
  // The old index is kept if it still fits: with 4 items, 3 stays selected and 5 becomes -1.
  SkinCombo_SetCurSel(m_presetCombo, selected < SkinCombo_GetCount(m_presetCombo) ? selected : -1);
}

void CPTZWnd::FillCruiseCombo(const std::vector<CMS_PRESETINFO>& list) {
  m_cruises.clear();
  if (!m_cruiseCombo) return;
  const int selected = SkinCombo_GetCount(m_cruiseCombo) == 0 ? 0 : SkinCombo_GetCurSel(m_cruiseCombo);
  SkinCombo_ResetContent(m_cruiseCombo);
  // Fills eight fixed slots. If the service names just paths 2 and 5, the other six get generated
  // names. The first record wins for a repeated number, and numbers above 8 are left out.
  for (int number = 1; number <= 8; ++number) {
    CMS_PRESETINFO record{};
    bool found = false;
    for (const CMS_PRESETINFO& r : list)
      if (r.num == number) {
        record = r;
        found = true;
        break;
      }
    if (!found) {
      char name[32];
      std::snprintf(name, sizeof name, "巡航路径%d", number);
      record = NewRecord(number, codepage::Utf8ToGbk(name), 1);
    }
    m_cruises.push_back(record);
    const int item = SkinCombo_AddItem(m_cruiseCombo, record.name);
    SkinCombo_SetItemData(m_cruiseCombo, item, static_cast<intptr_t>(number));
  }
  SkinCombo_SetCurSel(m_cruiseCombo, selected <= SkinCombo_GetCount(m_cruiseCombo) ? selected : 0);
}
