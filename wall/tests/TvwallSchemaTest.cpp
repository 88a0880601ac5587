// The wall server's messages: what reads, what fails, what the bytes are.
#include <gtest/gtest.h>

#include <google/protobuf/stubs/logging.h>

#include <functional>
#include <string>

#include "tvwall.pb.h"

namespace {

// A missing required field makes the runtime log before it fails; the
// failure itself is what the tests look at.
struct QuietProtobufLog {
  // The handler is process-wide, so it silences parses made through any message type while the
  // object lives.
  QuietProtobufLog() {
    google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int,
                                       const std::string&) {});
  }
  ~QuietProtobufLog() { google::protobuf::SetLogHandler(nullptr); }
};

// Bytes go in one at a time, so zeros inside a double are kept where a C string literal would end
// at the first. A value such as 0x8A keeps its bit pattern even where char is signed.
std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Holds just enough for a full read to succeed; cases then clear one field, so a failed read can
// be put down to that field alone.
vms::Tvwall CompleteWall() {
  vms::Tvwall wall;
  wall.set_tvwall_id(7);
  wall.set_tvwall_name("W");
  return wall;
}

vms::DlpInfo CompleteDlp() {
  vms::DlpInfo dlp;
  dlp.set_row(2);
  dlp.set_col(2);
  dlp.set_left(0);
  dlp.set_top(0);
  dlp.set_width(1920);
  dlp.set_height(1080);
  dlp.set_dlp_id(3);
  return dlp;
}

// The fractions are powers of two, so their doubles are exact and the expected bytes hold no
// rounding: 0.25 ends in D0 3F and 0.5 in E0 3F. The top is set although it is zero, which is why
// its eight zero bytes appear in the encoding.
vms::JointSubWnd CompleteJointSub() {
  vms::JointSubWnd sub;
  sub.set_sub_wnd(1);
  sub.set_left(0.25);
  sub.set_top(0);
  sub.set_width(0.5);
  sub.set_height(0.5);
  sub.set_layer(2);
  return sub;
}

struct RequiredCase {
  const char* what;
  std::function<std::string()> bytes;
  std::function<bool(const std::string&)> parse;
  bool reads;
};

// A fresh message per call keeps one case from filling in fields for the next. The result is false
// both for malformed bytes and for a missing required field.
template <class M>
bool Parses(const std::string& bytes) {
  M m;
  return m.ParseFromString(bytes);
}

TEST(TvwallSchema, AMissingRequiredFieldFailsTheWholeRead) {
  QuietProtobufLog quiet;
  const RequiredCase cases[] = {
      {"complete wall", [] { return CompleteWall().SerializeAsString(); }, Parses<vms::Tvwall>,
       true},
      {"wall without name",
       [] {
         auto w = CompleteWall();
         w.clear_tvwall_name();
         // The partial form skips the required-field check, which lets the incomplete wall reach
         // the parser as bytes.
         return w.SerializePartialAsString();
       },
       Parses<vms::Tvwall>, false},
      {"joint sub-window without layer",
       [] {
         auto s = CompleteJointSub();
         s.clear_layer();
         return s.SerializePartialAsString();
       },
       Parses<vms::JointSubWnd>, false},
      {"wall whose display area has no id",
       [] {
         auto w = CompleteWall();
         auto* d = w.add_dlp_list();
         *d = CompleteDlp();
         // The wall's own fields stay complete; the required check descends into the nested
         // message, and its one gap fails the outer read.
         d->clear_dlp_id();
         return w.SerializePartialAsString();
       },
       Parses<vms::Tvwall>, false},
      {"wall with a complete display area",
       [] {
         auto w = CompleteWall();
         *w.add_dlp_list() = CompleteDlp();
         return w.SerializeAsString();
       },
       Parses<vms::Tvwall>, true},
      {"empty bytes as a window", [] { return std::string(); }, Parses<vms::Wnd>, true},
      {"empty bytes as a common window", [] { return std::string(); }, Parses<vms::CommonWnd>,
       true},
      {"empty bytes as a window list", [] { return std::string(); }, Parses<vms::WindowsList>,
       true},
      {"empty bytes as a camera list", [] { return std::string(); }, Parses<vms::CameraList>,
       true},
      {"empty bytes as a wall", [] { return std::string(); }, Parses<vms::Tvwall>, false},
      {"malformed bytes", [] { return Bytes({0x0A, 0x05, 0x01}); }, Parses<vms::Wnd>, false},
  };
  // The malformed row fails on the wire format instead: 0x0A opens field 1 as length-delimited,
  // 0x05 announces five bytes, and only one follows.
  for (const auto& c : cases) EXPECT_EQ(c.parse(c.bytes()), c.reads) << c.what;
}

TEST(TvwallSchema, AbsentFieldsReadAsTheirDefaults) {
  vms::SceneInfo scene;
  vms::CycleInfo cycle;
  vms::Monitor monitor;
  vms::OutputChannel output;
  vms::FloatWnd floating;
  vms::DecoderInfo decoder;
  // A partial read leaves required fields out of the question, so empty input is accepted whatever
  // the message demands.
  ASSERT_TRUE(scene.ParsePartialFromString(""));
  ASSERT_TRUE(cycle.ParsePartialFromString(""));
  EXPECT_EQ(scene.group_id(), -1);
  // Presence is kept apart from the value: reading -1 here does not mean that a sender wrote -1.
  EXPECT_FALSE(scene.has_group_id());
  EXPECT_EQ(cycle.state(), 1);
  EXPECT_EQ(monitor.subwnd_num(), 0);
  EXPECT_EQ(output.subwnd_num(), 0);
  EXPECT_EQ(floating.subwnd_num(), 0);
  EXPECT_EQ(decoder.id(), 0);
  EXPECT_FALSE(decoder.used());
}

TEST(TvwallSchema, FieldsOutsideTheMessageSurviveAsUnknown) {
  vms::ErrorInfo error;
  error.set_error_code(404);
  error.set_error_info("窗口不存在");
  const std::string bytes = error.SerializeAsString();

  vms::Wnd wnd;
  ASSERT_TRUE(wnd.ParseFromString(bytes));
  EXPECT_FALSE(wnd.has_wnd_id());
  EXPECT_FALSE(wnd.unknown_fields().empty());
  // Unknown fields are written back as they were read. With no known field set, nothing else is
  // added and the bytes match exactly.
  EXPECT_EQ(wnd.SerializeAsString(), bytes);

  vms::ErrorInfo back;
  ASSERT_TRUE(back.ParseFromString(wnd.SerializeAsString()));
  EXPECT_EQ(back.error_code(), 404);
  EXPECT_EQ(back.error_info(), "窗口不存在");
}

TEST(TvwallSchema, EncodingsAreThoseOfTheWire) {
  vms::TvwallList list;
  *list.add_tvwall_list() = CompleteWall();
  vms::JointSubWnd sub = CompleteJointSub();
  vms::Wnd wnd;
  wnd.set_wnd_id(5);
  wnd.set_wnd_uri("u");
  // Each position repeats its own tag, giving 10 03 10 04; a packed field would give 12 02 03 04,
  // which changes the bytes sent.
  vms::MonitorGroup group;
  group.set_id(1);
  group.add_pos(3);
  group.add_pos(4);
  vms::SceneInfo scene;
  scene.set_tvwall_id(1);
  scene.set_scene_id(2);
  scene.set_scene_name("S");
  // The accessor ends in an underscore because default is a C++ keyword; the schema name and the
  // wire are unaffected.
  scene.set_default_(true);
  // Setting false explicitly still marks the field present, so 28 00 is written.
  scene.set_alarm(false);

  const struct {
    const char* what;
    std::string got;
    std::string want;
  } cases[] = {
      {"wall list: field 65, one wall of id 7 named W", list.SerializeAsString(),
       Bytes({0x8A, 0x04, 0x05, 0x08, 0x07, 0x12, 0x01, 'W'})},
      {"joint sub-window: doubles are fixed 64-bit", sub.SerializeAsString(),
       Bytes({0x08, 0x01, 0x11, 0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0x19, 0, 0, 0, 0, 0, 0, 0, 0,
              0x21, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0x29, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0x30,
              0x02})},
      {"window: numbers from 33", wnd.SerializeAsString(),
       Bytes({0x88, 0x02, 0x05, 0x92, 0x02, 0x01, 'u'})},
      {"monitor group: repeated positions unpacked", group.SerializeAsString(),
       Bytes({0x08, 0x01, 0x10, 0x03, 0x10, 0x04})},
      {"scene: the field named default", scene.SerializeAsString(),
       Bytes({0x08, 0x01, 0x10, 0x02, 0x1A, 0x01, 'S', 0x20, 0x01, 0x28, 0x00})},
  };
  // Tags above field 15 take two bytes: field 65 with wire type 2 is 65 * 8 + 2 = 522, split into
  // seven-bit groups, low first, as 8A 04. Field 33 as a varint is 264, or 88 02.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TvwallSchema, NamesAreSpelledAsTheServerSpellsThem) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  const struct {
    const char* message;
    const char* field;
    int number;
  } cases[] = {
      {"vms.DecoderRule", "ablility", 3},  {"vms.DlpInfo", "floatwmd_list", 67},
      {"vms.AlarmEventList", "evnet", 65}, {"vms.VirtualLedInfo", "by_enbale", 6},
      {"vms.DlpInfo", "unique_beginer", 34}, {"vms.DlpInfo", "virtualed_list", 69},
      {"vms.Monitor", "JoinDecoderId", 66},
  };
  for (const auto& c : cases) {
    // Descriptors keep the schema's spelling and letter case, while generated accessors are
    // lower-cased; looking up by name therefore catches a corrected spelling or a changed capital.
    const auto* m = pool->FindMessageTypeByName(c.message);
    ASSERT_NE(m, nullptr) << c.message;
    const auto* f = m->FindFieldByName(c.field);
    ASSERT_NE(f, nullptr) << c.message << "." << c.field;
    EXPECT_EQ(f->number(), c.number) << c.field;
  }
  const auto* file = pool->FindFileByName("tvwall.proto");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->message_type_count(), 45);
  int fields = 0;
  // Only fields of top-level messages are summed. Adding or removing one changes the total even
  // when the names listed above still resolve, so the expected counts must move with the schema.
  for (int i = 0; i < file->message_type_count(); ++i) fields += file->message_type(i)->field_count();
  EXPECT_EQ(fields, 514);
  EXPECT_EQ(file->enum_type_count(), 0);
  EXPECT_EQ(file->service_count(), 0);
}

}  // namespace
