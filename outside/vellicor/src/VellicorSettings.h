// The worker's settings for tests, from the environment it was started
// with (a worker started by the client inherits the client's environment):
//   VELLICOR_TEST_ERROR=<code>      every result that carries an error code
//                                   answers this one instead of success
//   VELLICOR_TEST_STALL=1           every command is held until the client
//                                   window is gone, so the queue fills up
//   VELLICOR_TEST_SILENT_MS=<ms>    heartbeats stop this long after the start
//                                   (0: not a single one)
//   VELLICOR_TEST_CLOCK_RATE=<n>    the worker's tick count and timers run n
//                                   times faster than real time
//   VELLICOR_TEST_PICTURE=1         no plug-ins: live starts succeed and the
//                                   cells show the test picture
#pragma once

struct VELLICOR_SETTINGS {
  int errorCode = 0;
  bool stall = false;
  int silentAfterMs = -1;  // -1: beat as long as the client lives
  int clockRate = 1;
  bool testPicture = false;
  // How long a cascade playback cell waits for the gateway's final answer to
  // its record query (VELLICOR_CASCADE_ANSWER_MS).
  int cascadeAnswerMs = 30000;
};

VELLICOR_SETTINGS ReadVellicorSettings();
