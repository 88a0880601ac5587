/*
 * Holds the client's settings in memory and moves them between there and XML files in the program
 * folder and its worker subfolder. Loading overwrites just the values a file supplies, so the
 * others keep what they had; saving writes the client file anew but edits the worker files in
 * place. Getters and setters copy whole structures and do not touch the files, so a change reaches
 * disk with the next SaveConfig. One mutex guards the settings, and the load and save helpers rely
 * on their caller holding it.
 */
#include "core/ClientConfigMgr.h"

#include <cstring>

#include "codepage/codepage.h"
#include "core/CmdLineSyntax.h"
#include "core/SystemHelpers.h"
#include "markup/Markup.h"

namespace {

// Guards the instance pointer alone; the settings have their own mutex in the object.
std::mutex g_instanceMutex;
CClientConfigMgr* g_instance = nullptr;

const char kWorkerFolder[] = "Vellicor/";
const uint32_t kMebibyte = 0x100000;
// "平台播放器", the program's title when the logo file names none.
const char kDefaultTitle[] = "\xc6\xbd\xcc\xa8\xb2\xa5\xb7\xc5\xc6\xf7";

// Reads the next element of that name at the current level as a number.
bool ReadInt(CMarkup& xml, const char* name, int32_t& out) {
  // A missing element leaves the output as it was, which is how defaults survive a short file. The
  // search goes forward from the current element, so reads must follow the order in which the
  // elements stand in the file.
  if (!xml.FindElem(name)) return false;
  out = LaunchAtoi(xml.GetData());
  return true;
}

// The array size is deduced from the field, so a pointer cannot be passed here by mistake.
template <size_t N>
void ReadText(CMarkup& xml, const char* name, char (&out)[N]) {
  if (xml.FindElem(name)) codepage::CopyField(out, xml.GetData());
}

// The 64-bit parameter takes both the signed settings and the unsigned packet size without
// changing their value.
std::string Num(int64_t value) { return std::to_string(value); }

// The worker's buffer setting: file values 1, 2, 5 are modes 0, 1, 2.
void ReadLiveBufferMode(int32_t fileValue, int32_t& mode) {
  // Other file values leave the mode as it is.
  if (fileValue == 1) mode = 0;
  if (fileValue == 2) mode = 1;
  if (fileValue == 5) mode = 2;
}

int32_t LiveBufferFileValue(int32_t mode) {
  // The reverse of ReadLiveBufferMode: 5 is read as mode 2 and written as 5 again. Mode 1 and
  // modes outside the table are written as 2.
  if (mode == 0) return 1;
  if (mode == 2) return 5;
  return 2;
}

}  // namespace

CClientConfigMgr* CClientConfigMgr::GetInstance() {
  // The lock covers creation and the pointer read, not the caller's later use, so a pointer
  // obtained here must not be used after ReleaseInstance.
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance == nullptr) g_instance = new CClientConfigMgr();
  return g_instance;
}

void CClientConfigMgr::ReleaseInstance() {
  // Releasing twice is harmless, since deleting null does nothing. The next GetInstance builds a
  // new object, without the settings held by this one.
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  delete g_instance;
  g_instance = nullptr;
}

void CClientConfigMgr::LoadConfig() { LoadConfig(GetProgramFolder()); }

void CClientConfigMgr::LoadConfig(const std::string& folder) {
  // The mutex is not recursive: the helpers called below must not lock it again or go through the
  // public getters.
  std::lock_guard<std::mutex> lock(mutex_);
  // Titles have a file of their own and are read whatever becomes of the client file, whose result
  // decides about the worker files.
  LoadTitles(folder);
  if (LoadClientFile(folder)) LoadWorkerFiles(folder);
}

void CClientConfigMgr::LoadTitles(const std::string& folder) {
  CMarkup xml;
  // Without the file or its root, the titles already held stay. A repeated version attribute takes
  // the last text, and titles from an earlier load are not cleared.
  if (!xml.Load(folder + "LogoConfig.xml") || !xml.FindElem("LogoConfig")) return;
  xml.IntoElem();
  while (xml.FindElem("Text")) titles_[xml.GetAttrib("version")] = xml.GetData();
}

// False when the worker files are not to be read: the file or its root is
// missing, or it has no "SnapConfig".
bool CClientConfigMgr::LoadClientFile(const std::string& folder) {
  CMarkup xml;
  if (!xml.Load(folder + "KavrelConfig.xml") || !xml.FindElem("KavrelConfig")) return false;
  xml.IntoElem();
  // An optional section: when it is absent, reading goes on with the next one. OutOfElem must
  // match IntoElem, or the following searches would look among the children of this section.
  if (xml.FindElem("MiniUIConfig")) {
    xml.IntoElem();
    ReadInt(xml, "MiniUIEnable", miniUI_.miniUIEnable);
    ReadInt(xml, "DefaultWid", miniUI_.defaultWidth);
    ReadInt(xml, "DefaultHeight", miniUI_.defaultHeight);
    ReadInt(xml, "IsFixCtrlBar", miniUI_.isFixCtrlBar);
    ReadInt(xml, "IsFixToolBar", miniUI_.isFixToolBar);
    ReadInt(xml, "MinWid", miniUI_.minWidth);
    ReadInt(xml, "MinHeight", miniUI_.minHeight);
    ReadInt(xml, "ForceMultiMini", miniUI_.forceMultiMini);
    ReadInt(xml, "FixMultiMiniToolbar", miniUI_.fixMultiMiniToolbar);
    ReadInt(xml, "WndTopMost", miniUI_.wndTopMost);
    xml.OutOfElem();
  }
  // Stopping here also skips the skin, playback, hot key, resume and version values below, which
  // then keep what they had.
  if (!xml.FindElem("SnapConfig")) return false;
  xml.IntoElem();
  ReadText(xml, "PicPath", snap_.pictureFolder);
  if (xml.FindElem("PicFormat")) {
    const std::string format = xml.GetData();
    // The names are compared exactly; other text leaves the format unchanged.
    if (format == "JPEG") snap_.pictureFormat = 0;
    if (format == "BMP") snap_.pictureFormat = 1;
  }
  ReadInt(xml, "PicFrame", snap_.pictureFrame);
  ReadInt(xml, "PicInterval", snap_.pictureInterval);
  ReadInt(xml, "PicSnapTimes", snap_.pictureCount);
  ReadText(xml, "RecPath", snap_.recordFolder);
  int32_t packet = 0;
  if (ReadInt(xml, "RecPacket", packet)) {
    // The file counts in mebibytes and the field in bytes. 4095 is the largest count that fits 32
    // bits, 4095 * 1048576 = 4293918720, while 4096 would wrap to 0. A count out of range becomes
    // 512, that is 536870912 bytes.
    if (packet < 1 || packet > 4095) packet = 512;
    snap_.recordPacketSize = static_cast<uint32_t>(packet) * kMebibyte;
  }
  xml.OutOfElem();
  if (xml.FindElem("SkinConfig")) {
    xml.IntoElem();
    int32_t skin = 0;
    // Read into a local first so that a value other than 0 or 1 never reaches the setting.
    if (ReadInt(xml, "SkinMode", skin) && (skin == 0 || skin == 1)) play_.skinMode = skin;
    xml.OutOfElem();
  }
  ReadInt(xml, "PBSeekTime", play_.playbackSeekTime);
  ReadInt(xml, "SynPlayWait", play_.synPlayWait);
  ReadInt(xml, "ShowPlayBack", play_.showPlayBack);
  ReadInt(xml, "SKORVARequestInterval", play_.skorvaRequestInterval);
  if (xml.FindElem("HotKey")) {
    xml.IntoElem();
    ReadInt(xml, "SnapHotKey", hotKeys_.snapKey);
    ReadInt(xml, "RecHotKey", hotKeys_.recordKey);
    xml.OutOfElem();
  }
  ReadInt(xml, "RePlay", rePlay_);
  if (xml.FindElem("About")) {
    xml.IntoElem();
    if (xml.FindElem("Version")) version_ = xml.GetData();
    xml.OutOfElem();
  }
  return true;
}

void CClientConfigMgr::LoadWorkerFiles(const std::string& folder) {
  CMarkup worker;
  // A missing worker file ends the whole step, so the transport file is not read either.
  if (!worker.Load(folder + kWorkerFolder + "VellicorConfig.xml") || !worker.FindElem("VellicorConfig")) return;
  worker.IntoElem();
  if (worker.FindElem("PlayerBuf")) {
    worker.IntoElem();
    int32_t buffer = 0;
    // The file value is not the mode itself and has to be translated; storing it directly would
    // turn 1 into mode 1 instead of mode 0.
    if (ReadInt(worker, "PlayReal", buffer)) ReadLiveBufferMode(buffer, play_.liveBufferMode);
    worker.OutOfElem();
  }
  ReadInt(worker, "FillSpeed", play_.fillSpeed);
  ReadInt(worker, "IgnoreStreamHead", play_.ignoreStreamHead);

  CMarkup transport;
  if (!transport.Load(folder + kWorkerFolder + "TransMethordConfig.xml") ||
      !transport.FindElem("TransMethordConfig")) {
    return;
  }
  transport.IntoElem();
  ReadText(transport, "TransMethord", play_.transport);
}

void CClientConfigMgr::SaveConfig() { SaveConfig(GetProgramFolder()); }

void CClientConfigMgr::SaveConfig(const std::string& folder) {
  // Held across both steps so that the files are written from one state of the settings.
  std::lock_guard<std::mutex> lock(mutex_);
  SaveClientFile(folder);
  SaveWorkerFiles(folder);
}

void CClientConfigMgr::SaveClientFile(const std::string& folder) const {
  // The document starts empty, so elements of the old file that are not added here are gone after
  // saving. Keep the order of LoadClientFile, whose forward searches depend on it, and add a new
  // setting in both places.
  CMarkup xml;
  xml.AddElem("KavrelConfig");
  xml.IntoElem();
  xml.AddElem("MiniUIConfig");
  xml.AddChildElem("MiniUIEnable", Num(miniUI_.miniUIEnable));
  xml.AddChildElem("DefaultWid", Num(miniUI_.defaultWidth));
  xml.AddChildElem("DefaultHeight", Num(miniUI_.defaultHeight));
  xml.AddChildElem("IsFixCtrlBar", Num(miniUI_.isFixCtrlBar));
  xml.AddChildElem("IsFixToolBar", Num(miniUI_.isFixToolBar));
  xml.AddChildElem("MinWid", Num(miniUI_.minWidth));
  xml.AddChildElem("MinHeight", Num(miniUI_.minHeight));
  xml.AddChildElem("ForceMultiMini", Num(miniUI_.forceMultiMini));
  xml.AddChildElem("FixMultiMiniToolbar", Num(miniUI_.fixMultiMiniToolbar));
  xml.AddChildElem("WndTopMost", Num(miniUI_.wndTopMost));
  xml.AddElem("SnapConfig");
  xml.AddChildElem("PicPath", snap_.pictureFolder);
  // Format 1 is BMP; other values are written as JPEG.
  xml.AddChildElem("PicFormat", snap_.pictureFormat == 1 ? "BMP" : "JPEG");
  xml.AddChildElem("PicFrame", Num(snap_.pictureFrame));
  xml.AddChildElem("PicInterval", Num(snap_.pictureInterval));
  xml.AddChildElem("PicSnapTimes", Num(snap_.pictureCount));
  xml.AddChildElem("RecPath", snap_.recordFolder);
  // Whole mebibytes only: 536870912 gives 512, and a remainder is dropped. A size below one
  // mebibyte is written as 0, which the next load turns into 512.
  xml.AddChildElem("RecPacket", Num(snap_.recordPacketSize / kMebibyte));
  xml.AddElem("SkinConfig");
  xml.AddChildElem("SkinMode", Num(play_.skinMode));
  xml.AddElem("PBSeekTime", Num(play_.playbackSeekTime));
  xml.AddElem("SynPlayWait", Num(play_.synPlayWait));
  xml.AddElem("ShowPlayBack", Num(play_.showPlayBack));
  xml.AddElem("SKORVARequestInterval", Num(play_.skorvaRequestInterval));
  xml.AddElem("HotKey");
  xml.AddChildElem("SnapHotKey", Num(hotKeys_.snapKey));
  xml.AddChildElem("RecHotKey", Num(hotKeys_.recordKey));
  // The settings dialog edits neither the resume switch nor the version:
  // they are written back as read, so saving the settings keeps them.
  xml.AddElem("RePlay", Num(rePlay_));
  xml.AddElem("About");
  xml.AddChildElem("Version", version_);
  xml.Save(folder + "KavrelConfig.xml");
}

void CClientConfigMgr::SaveWorkerFiles(const std::string& folder) const {
  const std::string workerPath = folder + kWorkerFolder + "VellicorConfig.xml";
  CMarkup worker;
  // These files are loaded and changed in place so that elements this class does not know survive.
  // Neither the files nor missing elements are created, and failing here leaves the transport file
  // untouched as well.
  if (!worker.Load(workerPath) || !worker.FindElem("VellicorConfig")) return;
  worker.IntoElem();
  if (worker.FindElem("PlayerBuf")) {
    worker.IntoElem();
    if (worker.FindElem("PlayReal")) worker.SetData(Num(LiveBufferFileValue(play_.liveBufferMode)));
    worker.OutOfElem();
  }
  if (worker.FindElem("FillSpeed")) worker.SetData(Num(play_.fillSpeed));
  if (worker.FindElem("IgnoreStreamHead")) worker.SetData(Num(play_.ignoreStreamHead));
  worker.Save(workerPath);

  const std::string transportPath = folder + kWorkerFolder + "TransMethordConfig.xml";
  CMarkup transport;
  if (!transport.Load(transportPath) || !transport.FindElem("TransMethordConfig")) return;
  transport.IntoElem();
  if (!transport.FindElem("TransMethord")) return;
  transport.SetData(play_.transport);
  transport.Save(transportPath);
}

void CClientConfigMgr::GetSnapConfig(SNAP_CONFIG_INFO& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  out = snap_;
}

void CClientConfigMgr::SetSnapConfig(const SNAP_CONFIG_INFO& in) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A caller's folder text may fill its whole field: cut it inside ours.
  const SNAP_CONFIG_INFO copy = in;
  snap_ = copy;
  codepage::CopyField(snap_.pictureFolder, std::string(copy.pictureFolder, strnlen(copy.pictureFolder, 512)));
  codepage::CopyField(snap_.recordFolder, std::string(copy.recordFolder, strnlen(copy.recordFolder, 512)));
}

void CClientConfigMgr::GetPlayConfig(PLAY_CONFIG_INFO& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The caller's showPlayBack is put back after the copy, so the field must be set before the call
  // and is not an answer of it.
  const int32_t showPlayBack = out.showPlayBack;
  out = play_;
  out.showPlayBack = showPlayBack;
}

void CClientConfigMgr::SetPlayConfig(const PLAY_CONFIG_INFO& in) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The counterpart of GetPlayConfig: the caller's showPlayBack is ignored. If the file gave 1 and
  // a caller passes 0, 1 stays in force and is what SaveConfig writes.
  const int32_t showPlayBack = play_.showPlayBack;
  play_ = in;
  play_.showPlayBack = showPlayBack;
  // The length is bounded by the field, because text that fills it has no terminator to stop at.
  codepage::CopyField(play_.transport, std::string(in.transport, strnlen(in.transport, sizeof(in.transport))));
}

void CClientConfigMgr::GetHotKeys(HOTKEY_CONFIG_INFO& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  out = hotKeys_;
}

void CClientConfigMgr::SetHotKeys(const HOTKEY_CONFIG_INFO& in) {
  std::lock_guard<std::mutex> lock(mutex_);
  hotKeys_ = in;
}

void CClientConfigMgr::GetMiniUIConfig(MINIUI_CONFIG_INFO& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  out = miniUI_;
}

void CClientConfigMgr::SetMiniUIConfig(const MINIUI_CONFIG_INFO& in) {
  std::lock_guard<std::mutex> lock(mutex_);
  miniUI_ = in;
}

void CClientConfigMgr::GetVoiceConfig(VOICE_CONFIG_INFO& out) const {
  // Voice settings are neither loaded nor saved with the others; they last as long as this object.
  std::lock_guard<std::mutex> lock(mutex_);
  out = voice_;
}

void CClientConfigMgr::SetVoiceConfig(const VOICE_CONFIG_INFO& in) {
  std::lock_guard<std::mutex> lock(mutex_);
  voice_ = in;
  codepage::CopyField(voice_.folder, std::string(in.folder, strnlen(in.folder, sizeof(in.folder))));
}

// Defines a getter that reads one int under the lock. Separate calls may see different states;
// values that must belong together come from the structure getters.
#define CONFIG_VALUE(name, expr)                \
  int CClientConfigMgr::name() const {          \
    std::lock_guard<std::mutex> lock(mutex_);   \
    return expr;                                \
  }
CONFIG_VALUE(GetSkinMode, play_.skinMode)
CONFIG_VALUE(GetPBSeekTime, play_.playbackSeekTime)
CONFIG_VALUE(GetSynPlayWait, play_.synPlayWait)
CONFIG_VALUE(GetRePlay, rePlay_)
CONFIG_VALUE(GetWndTopMost, miniUI_.wndTopMost)
CONFIG_VALUE(GetDefaultWid, miniUI_.defaultWidth)
CONFIG_VALUE(GetDefaultHeight, miniUI_.defaultHeight)
CONFIG_VALUE(GetMinWid, miniUI_.minWidth)
CONFIG_VALUE(GetIsFixCtrlBar, miniUI_.isFixCtrlBar)
CONFIG_VALUE(GetIsFixToolBar, miniUI_.isFixToolBar)
#undef CONFIG_VALUE

std::string CClientConfigMgr::GetVersion() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The copy is made before the lock is released, so the caller never holds a reference into
  // guarded text.
  return version_;
}

int CClientConfigMgr::GetHotKey(int kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kind 8 asks for the snapshot key and 9 for the record key; other kinds give 0.
  if (kind == 8) return hotKeys_.snapKey;
  if (kind == 9) return hotKeys_.recordKey;
  return 0;
}

std::string CClientConfigMgr::GetTitleText(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Uses find rather than the index operator, which would add an empty title for an unknown key
  // and is not allowed in a const method.
  auto it = titles_.find(key);
  return it == titles_.end() ? std::string(kDefaultTitle) : it->second;
}
