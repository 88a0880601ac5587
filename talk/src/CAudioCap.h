// The recording of a talk: the device's audio as it arrives, in files of
// the request's folder named after the device, the start tick and the
// codec. A new file starts once one has taken more than the roll-over size.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class CAudioCap {
 public:
  static constexpr uint32_t kRollOverBytes = 134217728;

  explicit CAudioCap(uint32_t rollOverBytes = kRollOverBytes) : m_rollOver(rollOverBytes) {}
  ~CAudioCap() { Close(); }
  CAudioCap(const CAudioCap&) = delete;
  CAudioCap& operator=(const CAudioCap&) = delete;

  void Init(const std::string& folder, const std::string& deviceName, const std::string& codecName);
  bool Open();
  void Write(const void* data, int length);
  void Close();
  std::string FilePath() const;

 private:
  void BuildName();
  bool OpenLocked();
  void CloseLocked();

  mutable std::mutex m_lock;  // the gateway's thread writes, the task thread stops
  std::string m_path;
  uint32_t m_written = 0;
  int m_fd = -1;
  std::string m_folder;
  std::string m_device;
  std::string m_codec;
  bool m_open = false;
  uint32_t m_rollOver;
};
