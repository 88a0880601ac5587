// Drives a skinned window as a user would: presses, clicks, types, selects
// and drags its controls by name, and reads what they show.
//
// Each action posts the mouse and keyboard messages a user's input would
// produce, at the control's place in the window, so the form's own hit
// testing and notifications run. The Post... forms only queue the input,
// for windows whose modal loop is yet to run (queue them from
// OnInitDialog); the others also pump the calling thread's messages.
// Texts are GBK.
#pragma once

#include <string>

#include "solvind32/Solvind32.h"

class CSkinTestDriver {
 public:
  explicit CSkinTestDriver(HWND formWindow) : hwnd_(formWindow) {}

  CSkinCtrl* Control(const char* name) const;

  bool PostPress(const char* name);
  bool PostRelease(const char* name);
  bool PostClick(const char* name);
  bool PostType(const char* name, const std::string& text);
  bool PostSelect(const char* comboName, int index);
  bool PostMoveSlider(const char* sliderName, int position);
  bool PostClickRow(const char* listName, int row);
  bool PostKey(int vk);
  // A key pressed while a modifier (VK_SHIFT, VK_CONTROL) is held.
  bool PostChord(int modifier, int vk);

  bool Press(const char* name) { return PostPress(name) && Pump(); }
  bool Release(const char* name) { return PostRelease(name) && Pump(); }
  bool Click(const char* name) { return PostClick(name) && Pump(); }
  bool Type(const char* name, const std::string& text) { return PostType(name, text) && Pump(); }
  bool Select(const char* comboName, int index) { return PostSelect(comboName, index) && Pump(); }
  bool MoveSlider(const char* sliderName, int position) { return PostMoveSlider(sliderName, position) && Pump(); }
  bool ClickRow(const char* listName, int row) { return PostClickRow(listName, row) && Pump(); }
  bool Key(int vk) { return PostKey(vk) && Pump(); }
  bool Chord(int modifier, int vk) { return PostChord(modifier, vk) && Pump(); }
  // Clicks item `id` of this thread's open pop-up menu.
  bool ChooseMenuItem(UINT id);

  std::string Text(const char* name) const;
  bool Checked(const char* name) const;
  bool Visible(const char* name) const;
  bool Enabled(const char* name) const;

  // The first top-level window of this process with that class: tests run
  // side by side, and another program's window of the class must not answer.
  static HWND FindOwnWindow(const char* className);
  // Handles every message queued for this thread; always true.
  static bool Pump();
  // A hidden top-level window, made by the first caller's thread, to hang the
  // window timers on that script a test's answers to modal boxes: the window
  // layer runs the procedures of window timers.
  static HWND TimerWindow();
  // Paints the window and writes it to a PNG file.
  bool SavePng(const std::string& path) const;

 private:
  bool PostMouse(UINT message, POINT pt) const;
  bool Centre(const char* name, POINT* pt) const;

  HWND hwnd_;
};
