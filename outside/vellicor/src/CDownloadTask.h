// One recording download of the worker (command 7): a plug-in object
// queries the camera's recordings and streams the span asked for, which is
// written into the file as it arrives; the progress goes to the result
// window. The requests for the download and analysis tools are handed to
// the plug-in as they are and answered with the tool's start result.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

#include "CCellThread.h"
#include "CPluginSet.h"
#include "protocol/PlaybackStartInfo.h"

class CDownloadTask {
 public:
  // `path` is where the stream goes (its folder already allowed).
  CDownloadTask(const RECORD_DOWNLOAD_INFO& info, std::string path, CPluginSet& plugins, HWND debugWnd);
  // Stops the stream and closes the file.
  ~CDownloadTask();
  CDownloadTask(const CDownloadTask&) = delete;
  CDownloadTask& operator=(const CDownloadTask&) = delete;

  // Seconds of stream time in an MPEG-TS block: the time stamp of its first
  // video picture, or -1 when it starts none.
  static int64_t PtsOf(const unsigned char* data, int length);

 private:
  void Run(const RECORD_DOWNLOAD_INFO& info, HWND debugWnd);
  void OnData(int type, const void* data, int len);
  void Progress(int percent);

  static void MsgCallBack(int msg, int param, const char* data, int user);
  static void DataCallBack(int type, const void* data, int len, int user);

  const int m_rowId;
  const HWND m_resultWnd;
  const std::string m_path;
  const int64_t m_maxBytes;
  const int64_t m_span;  // seconds asked for
  CPluginSet& m_plugins;
  const int m_handle;
  CPluginHost* m_host = nullptr;
  CClient_Interface* m_object = nullptr;

  std::mutex m_fileLock;  // the file and the progress, written from the stream's thread
  std::ofstream m_file;
  int64_t m_written = 0;
  int64_t m_firstPts = -1;
  int m_percent = 0;
  std::atomic<bool> m_ended{false};

  CCellThread m_thread;  // last: ends before the members it uses
};
