// Worker command records: initial values as they go on the wire, the text
// truncation rule and the small encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/PtzRecords.h"
#include "protocol/LocalFilePlayInfo.h"
#include "core/PlayCmdBuilder.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/VoiceTalkParam.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultInfo.h"

namespace {

// One expected 32-bit value at a byte offset of a record. Offsets are used instead of member names
// because the layout itself is under test.
struct IntAt {
  size_t offset;
  int32_t value;
};

// Copies the four bytes out instead of casting the pointer, so the offset needs no particular
// alignment.
template <typename T>
int32_t ReadInt(const T& record, size_t offset) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&record) + offset, 4);
  return v;
}

// Every byte not listed is zero.
template <typename T>
void ExpectInitialBytes(const T& record, const std::vector<IntAt>& ints) {
  // Starts from all zeros and writes in the listed values, so a member that gains another default,
  // or moves to another offset, makes the comparison fail.
  std::vector<unsigned char> expected(sizeof(T), 0);
  for (const IntAt& i : ints) std::memcpy(expected.data() + i.offset, &i.value, 4);
  std::vector<unsigned char> actual(sizeof(T));
  std::memcpy(actual.data(), &record, sizeof(T));
  EXPECT_EQ(actual, expected);
}

TEST(WorkCmdRecords, InitialValuesOfTheSmallRecords) {
  // In the pairs, the first number is the byte offset and the second the value. An empty list
  // means the whole record starts as zeros.
  ExpectInitialBytes(REALPLAY_STOP_PARAM(), {{0, -1}});
  ExpectInitialBytes(PLAY_WND_HANDLE_PARAM(), {{0, -1}});
  ExpectInitialBytes(PLAY_WND_FLAG_PARAM(), {});
  ExpectInitialBytes(PLAYBACK_SPEED_PARAM(), {{4, 3}});
  ExpectInitialBytes(PLAYBACK_SEEK_PARAM(), {{0, -1}, {8, 2}});
  ExpectInitialBytes(FRAME_STEP_PARAM(), {{8, 1}});
  ExpectInitialBytes(DIGITAL_ZOOM_PARAM(), {{24, 2}});
  ExpectInitialBytes(ZOOM3D_PARAM(), {{4, 1}, {24, 4}});
  ExpectInitialBytes(INSTANT_PLAYBACK_PARAM(), {});
  ExpectInitialBytes(INSTANT_SAVE_PARAM(), {{0, -1}});
  ExpectInitialBytes(CELL_IMPACT_PARAM(), {});
  ExpectInitialBytes(SYNC_PLAY_GROUP(), {});
  ExpectInitialBytes(TIME_CORRECT_PARAM(), {});
  ExpectInitialBytes(PTZ_CTRL_PARAM(), {{0, -1}, {4, 27}, {8, 1}, {12, -1}, {16, 4}});
  ExpectInitialBytes(CRUISE_QUERY_PARAM(), {{0, -1}, {4, -1}});
  ExpectInitialBytes(CRUISE_PATH_INFO(), {{0, -1}});
  ExpectInitialBytes(VOICE_TALK_PARAM(), {{0, -1}});
  ExpectInitialBytes(LOCAL_FILE_PLAY_INFO(), {});
  ExpectInitialBytes(SNAP_FILE_INFO(), {{8, -1}});
}

TEST(WorkCmdRecords, InitialValuesOfTheStartAndDownloadRecords) {
  ExpectInitialBytes(PLAY_STREAM_EXT(), {{44, -1}});
  // The offset 1696 + 44 is the stream extension embedded at 1696 with its own -1 at 44, as
  // checked alone in the line above. The extension must be constructed with its defaults, not just
  // zeroed.
  ExpectInitialBytes(REALPLAY_START_INFO(), {{116, -1}, {1696 + 44, -1}, {1744, -1}});
  // The camera part starts at byte 12 here, so its members at 40 and 232 appear at 52 and 244. The
  // download record below embeds the same part at 536, giving 536 + 40 and 536 + 232.
  ExpectInitialBytes(PLAYBACK_START_INFO(), {{52, 23}, {244, 4}, {1784 + 44, -1}});
  ExpectInitialBytes(RECORD_DOWNLOAD_INFO(),
                     {{0, 0x20000000}, {516, -1}, {520, -1}, {536 + 40, 23}, {536 + 232, 4}, {536 + 1772 + 44, -1}});
  // The clear operation and the initialisers bring a used record back.
  PLAYBACK_START_INFO start;
  start.windowKey = 105;
  start.camera.value232 = 9;
  std::memset(start.camera.requestText, 'x', sizeof start.camera.requestText);
  // Clear resets the camera part alone, and the window key outside it must keep its 105. Init then
  // resets the key too, and the bytes must equal those of a new record.
  start.camera.Clear();
  EXPECT_EQ(start.windowKey, 105);
  start.Init();
  ExpectInitialBytes(start, {{52, 23}, {244, 4}, {1784 + 44, -1}});
}

TEST(WorkCmdRecords, TextsAreCutAtTheirWidth) {
  TASK_BEGIN_INFO camera;
  camera.valid = 1;
  std::memset(camera.decoderTag, 'D', sizeof camera.decoderTag);  // unterminated in its field
  std::strcpy(camera.indexCode, "33010000001310000001");
  std::memset(camera.entryExtra, 'E', 511);
  REALPLAY_START_INFO live;
  // The camera is changed by this call: entryExtra moves into the command and is emptied in the
  // source, while the other texts stay for later commands.
  FillRealPlayCamera(live.camera, camera, 0x1234);
  EXPECT_EQ(std::string(live.camera.decoderTag), std::string(31, 'D'));
  EXPECT_EQ(live.camera.decoderTag[31], '\0');
  EXPECT_STREQ(live.camera.indexCode, "33010000001310000001");
  EXPECT_EQ(std::string(live.camera.entryExtra), std::string(511, 'E'));
  EXPECT_EQ(live.camera.videoWnd, 0x1234u);
  // The one-shot text is taken once.
  EXPECT_EQ(camera.entryExtra[0], '\0');
  // A second command from the same camera still fills normally but carries no extra text.
  REALPLAY_START_INFO again;
  FillRealPlayCamera(again.camera, camera, 0x1234);
  EXPECT_EQ(again.camera.entryExtra[0], '\0');

  PLAYBACK_START_INFO playback;
  // The begin time lies above 32 bits on purpose. The record keeps the low 32 bits, so 0x100000000
  // + 5 arrives as 5.
  FillPlaybackCamera(playback.camera, camera, 0x99, 0x100000000LL + 5, 7);
  EXPECT_EQ(playback.camera.beginTime, 5);
  EXPECT_EQ(playback.camera.endTime, 7);
  // Byte 60 is offset 48 of the camera part at 12, and it must hold the window value passed to the
  // fill call.
  EXPECT_EQ(ReadInt(playback, 60), 0x99);
  EXPECT_EQ(std::string(playback.camera.decoderTag), std::string(31, 'D'));
}

TEST(WorkCmdRecords, StreamServiceChoices) {
  TASK_BEGIN_INFO camera;
  // The text is exactly 16 characters, so no terminator fits in the source field. The expected
  // result shows that all 16 are kept and terminated in the command record.
  std::memcpy(camera.platformAddress, "192.168.100.200:", 16);  // fills the field
  camera.platformPort = 8080;
  REALPLAY_START_INFO live;
  SetStreamService(live.camera, GatewayStreamService(camera));
  EXPECT_STREQ(live.camera.serviceAddress, "192.168.100.200:");
  EXPECT_EQ(live.camera.servicePort, 8080);
  EXPECT_EQ(live.camera.httpsFlag, 0);
  EXPECT_STREQ(live.camera.domainCode, "");

  struct Case {
    // A negative https port selects the http port and flag 0. Any other value is taken as the
    // https port, and that includes 0, which gives port 0 with flag 1.
    int32_t https, http, port, flag;
  } cases[] = {{-1, 80, 80, 0}, {443, 80, 443, 1}, {0, 80, 0, 1}};
  for (const Case& c : cases) {
    // The flag starts at 7, which is neither result, so a branch that forgets to write it is
    // caught.
    int32_t port = 0, flag = 7;
    ChooseVmsPort(c.https, c.http, port, flag);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST(WorkCmdRecords, CompletePlayInfoNeedsValidTagCodeAndAddress) {
  TASK_BEGIN_INFO camera;
  camera.valid = 1;
  std::strcpy(camera.decoderTag, "tag");
  std::strcpy(camera.indexCode, "code");
  std::strcpy(camera.platformAddress, "10.0.0.1");
  EXPECT_EQ(IsPlayInfoComplete(camera), 1);
  // Empties one required text at a time while the others stay filled, so each is shown to be
  // needed by itself.
  for (char* field : {camera.decoderTag, camera.indexCode, camera.platformAddress}) {
    TASK_BEGIN_INFO missing = camera;
    missing.valid = 1;
    // The distance of the field from the start of the record locates the same field in the copy. A
    // zero written to its first byte makes the text empty.
    size_t at = field - reinterpret_cast<char*>(&camera);
    reinterpret_cast<char*>(&missing)[at] = '\0';
    EXPECT_EQ(IsPlayInfoComplete(missing), 0);
  }
  camera.valid = 0;
  EXPECT_EQ(IsPlayInfoComplete(camera), 0);
}

TEST(WorkCmdRecords, SwapWindowsAndZoomScaling) {
  // The first window goes into the low 16 bits and the second into the high 16 bits: 203 and 201
  // give 203 + 201 * 65536 = 13172939. Swapping the arguments gives a different value.
  EXPECT_EQ(MakeSwapWndParam(203, 201), 203 | (201 << 16));
  EXPECT_EQ(MakeSwapWndParam(205, 200) & 0xFFFF, 205);
  EXPECT_EQ(MakeSwapWndParam(205, 200) >> 16, 200);
  // The position is scaled to 0..255 and rounded down: 100 * 255 / 400 is 63.75 and gives 63. The
  // full width gives 255, and a width of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(ScaleZoom3DPoint(100, 400), 63);
  EXPECT_EQ(ScaleZoom3DPoint(400, 400), 255);
  EXPECT_EQ(ScaleZoom3DPoint(10, 0), 0);
}

}  // namespace

#include "protocol/ClipRecordParam.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"

namespace {

// Ties each command number to the size of its record, so a record that changes without its table
// entry is noticed. A size of 0 marks a known command without a payload, and the swap command
// carries just its packed 32-bit value.
TEST(WorkCmdRecords, PayloadSizesMatchTheRecords) {
  struct Case {
    int cmd;
    size_t size;
  } cases[] = {
      {PLAY_CMD_PLAYBACK_START, sizeof(PLAYBACK_START_INFO)}, {PLAY_CMD_PLAYBACK_STREAM, sizeof(PLAY_WND_HANDLE_PARAM)},
      {PLAY_CMD_PLAYBACK_SEEK, sizeof(PLAYBACK_SEEK_PARAM)},   {PLAY_CMD_PLAYBACK_SPEED, sizeof(PLAYBACK_SPEED_PARAM)},
      {PLAY_CMD_DOWNLOAD, sizeof(RECORD_DOWNLOAD_INFO)},       {PLAY_CMD_SYNC_GROUP, sizeof(SYNC_PLAY_GROUP)},
      {PLAY_CMD_LOCAL_FILE, sizeof(LOCAL_FILE_PLAY_INFO)},     {PLAY_CMD_REALPLAY_START, sizeof(REALPLAY_START_INFO)},
      {PLAY_CMD_REALPLAY_STOP, sizeof(REALPLAY_STOP_PARAM)},   {PLAY_CMD_INSTANT_PLAYBACK, sizeof(INSTANT_PLAYBACK_PARAM)},
      {PLAY_CMD_INSTANT_SAVE, sizeof(INSTANT_SAVE_PARAM)},     {PLAY_CMD_SNAPSHOT, sizeof(SNAPSHOT_PARAM)},
      {PLAY_CMD_CLIP_RECORD, sizeof(CLIP_RECORD_PARAM)},       {PLAY_CMD_FRAME_STEP, sizeof(FRAME_STEP_PARAM)},
      {PLAY_CMD_DIGITAL_ZOOM, sizeof(DIGITAL_ZOOM_PARAM)},     {PLAY_CMD_ZOOM3D, sizeof(ZOOM3D_PARAM)},
      {PLAY_CMD_PTZ, sizeof(PTZ_CTRL_PARAM)},                  {PLAY_CMD_VIDEO_PARAM, sizeof(VIDEO_PARAM)},
      {WORK_CMD_TIME_CORRECT, sizeof(TIME_CORRECT_PARAM)},     {PLAY_CMD_ADD_IMPACT, sizeof(CELL_IMPACT_PARAM)},
      {PLAY_CMD_VOICE_TALK, sizeof(VOICE_TALK_PARAM)},         {PLAY_CMD_SET_CRUISE, sizeof(CRUISE_PATH_INFO)},
      {PLAY_CMD_GET_CRUISE, sizeof(CRUISE_QUERY_PARAM)},       {WORK_CMD_IPC_READY, 0},
      {WORK_CMD_QUIT, 0},                                      {PLAY_CMD_SWAP_WND, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkCmdPayloadSize(c.cmd), static_cast<int>(c.size)) << c.cmd;
  // Numbers that are not commands must give -1 and not 0, since 0 already means a valid command
  // without data. 11 and 35 are such numbers in the positive range.
  EXPECT_EQ(WorkCmdPayloadSize(11), -1);
  EXPECT_EQ(WorkCmdPayloadSize(35), -1);
  EXPECT_EQ(WorkCmdPayloadSize(-1), -1);
}

}  // namespace
