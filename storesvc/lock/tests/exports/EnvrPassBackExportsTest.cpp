// The eNVR/CVR pass-back exports through the shipped library, bound by
// ordinal, against the testbed's eNVR service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/ManualRecordServer.h"
#include "soaptestbed/TestCertificates.h"

namespace {

using soaptestbed::ManualRecordServer;
using ResultFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using TextFn = const char* (*)(void*);
using HttpsFn = int32_t (*)(void*, int32_t);

// Takes pass-back tasks through their whole life by calling the exports by ordinal and comparing
// the returned documents with what the test recorder stored. Three operations return a document
// through an output pointer and three return only a code, which is why the fixture has two
// helpers. Codes are 0 for success, -1 for a refusal, fault, missing result or failed TLS, -2 for
// no connection and -3 for bad arguments; an unreadable document gives -3 for set but -1 for the
// others tried here. A fault's text can be read from the handle afterwards, and a later failure
// without a fault empties it.
constexpr uint32_t kSet = 94, kCheck = 95, kStream = 96, kGet = 97, kControl = 98, kDelete = 99, kError = 100;

std::string timeXml(const char* name, int hour) {
  return std::string("<") + name + "><year>2015</year><month>6</month><day>1</day><hour>" + std::to_string(hour) +
         "</hour><minute>0</minute><second>0</second></" + name + ">";
}

// Both hours fall on the same day, so a first hour later than the second yields a span that runs
// backwards.
std::string segment(int fromHour, int toHour) {
  return "<OneDateTimeSeg>" + timeXml("beginTime", fromHour) + timeXml("endTime", toHour) + "</OneDateTimeSeg>";
}

// The default guid holds two code page 936 bytes, so each document built from it also tests the
// conversion to UTF-8. A caller can pass a different element, such as an empty one.
std::string setDoc(const std::string& segments, const char* guid = "<guid>\xC9\xE3-1</guid>") {
  return std::string("<SetCVRCameraPassBackManualRecord><param>") + guid + "<TimeSegArray>" + segments +
         "</TimeSegArray></param></SetCVRCameraPassBackManualRecord>";
}

// envrExtSubcode stands beside envInfo, not inside it. The password is a distinctive word so that
// the log can be searched for it.
const std::string kAccess =
    "<envInfo><envrAddress>10.0.0.8</envrAddress><envrPort>8000</envrPort><envrUsername>\xC9\xE3</envrUsername>"
    "<envrPassword>pw-secret</envrPassword><iscvr>false</iscvr></envInfo><envrExtSubcode>sub-1</envrExtSubcode>";

// Everything in rest follows the access data inside param, which is where these operations look
// for their own elements.
std::string accessDoc(const char* root, const std::string& rest, const std::string& access = kAccess) {
  return std::string("<") + root + "><param>" + access + rest + "</param></" + root + ">";
}

class EnvrPassBackExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("envr_passback", 1, 90);
    ASSERT_TRUE(server_.Start());
  }
  // The server stops before the library is unloaded, the reverse of the order in SetUp.
  void TearDown() override {
    server_.Stop();
    Unload(2, 91);
  }
  // For set, check and get, which hand back a document. A port of -100 means the fixture's server,
  // so a test that has stopped it passes a port saved earlier.
  int result(uint32_t ordinal, const std::string& xml, const char** out, int port = -100) {
    return fn<ResultFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), out);
  }
  // For stream, control and delete, whose only answer is the return code.
  int command(uint32_t ordinal, const std::string& xml, int port = -100) {
    return fn<CommandFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  // Copies the text kept for the handle. The export must give a valid pointer even when there is
  // no error, because a std::string cannot be built from null.
  std::string errorText() { return fn<TextFn>(kError)(handle_); }
  ManualRecordServer server_;
};

// The steps build on one another: the task made by set is found by guid for the stream address,
// listed, controlled and finally deleted by the id from the listing. Changing their order breaks
// the later expectations.
TEST_F(EnvrPassBackExports, TasksAreSetCheckedStartedListedStoppedAndDeleted) {
  // The call returns 0 although one span was refused. The verdict for each span is found only in
  // the document, in the order sent.
  const char* out = nullptr;
  // The second span ends before it begins: the recorder refuses it.
  ASSERT_EQ(result(kSet, setDoc(segment(8, 12) + segment(12, 9)), &out), 0);
  EXPECT_STREQ(out,
               "<SetCVRCameraPassBackManualRecordResponse>\n    <SetCVRCameraPassBackManualRecordResult>\n"
               "        <OneDateTimeSegResult>1</OneDateTimeSegResult>\n"
               "        <OneDateTimeSegResult>0</OneDateTimeSegResult>\n"
               "    </SetCVRCameraPassBackManualRecordResult>\n</SetCVRCameraPassBackManualRecordResponse>\n");
  auto tasks = server_.EnvrTasks();
  // Two spans were sent but one task exists, so the refused span left nothing behind.
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].guid, "\xE6\x91\x84-1");
  // Year, month, day, hour, minute and second of the first span, compared one by one with the
  // stored task.
  const int begin[6] = {2015, 6, 1, 8, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tasks[0].begin[i], begin[i]) << i;
  EXPECT_EQ(server_.LastBody().find("res>"), std::string::npos);  // no res anywhere

  // The check sends full access data along with the guids, so its recorded request is used to
  // verify every access field.
  ASSERT_EQ(result(kCheck, accessDoc("CheckCvrRecordPassBackManualExecutable",
                                     "<guid><string>\xC9\xE3-1</string><string/><string>cam-2</string></guid>"),
                   &out),
            0);
  const auto access = server_.LastEnvrAccess();
  EXPECT_EQ(access.address, "10.0.0.8");
  EXPECT_EQ(access.port, 8000);
  EXPECT_EQ(access.username, "\xE6\x91\x84");
  EXPECT_EQ(access.password, "pw-secret");  // on the wire as the recorder needs it
  EXPECT_FALSE(access.iscvr);
  EXPECT_EQ(access.extSubcode, "sub-1");
  ASSERT_EQ(access.guids.size(), 2u);  // the empty one skipped
  EXPECT_EQ(access.guids[0], "\xE6\x91\x84-1");  // converted like every other text
  const std::string check = out;
  // The call itself succeeds while the answer says the task cannot be run now. The indentation is
  // part of the match, and the guid is back in code page 936.
  EXPECT_NE(check.find("<guid>\xC9\xE3-1</guid>\n            <bSuccess>1</bSuccess>\n            <bExecutable>0"
                       "</bExecutable>\n            <unExecutableReason>3</unExecutableReason>\n"
                       "            <res>busy</res>"),
            std::string::npos)
      << check;
  EXPECT_NE(check.find("<guid>cam-2</guid>"), std::string::npos);

  // The guid stands beside param while url and res are inside it. The guid must equal the one used
  // in set, or the address would not reach that task.
  const std::string stream = "<SetCVRCameraPassBackManualRecordStreamInfo><guid>\xC9\xE3-1</guid><param>"
                             "<url>rtsp://10.0.0.8/p</url><res>r1</res></param>"
                             "</SetCVRCameraPassBackManualRecordStreamInfo>";
  ASSERT_EQ(command(kStream, stream), 0);
  EXPECT_EQ(server_.EnvrTasks()[0].url, "rtsp://10.0.0.8/p");
  EXPECT_EQ(server_.LastEnvrAccess().res, "r1");

  // Kept in a variable because the same query is sent three times: before control, after control
  // and after deletion.
  const std::string get = accessDoc("GetCameraPassBackManualRecord",
                                    "<Type>1</Type><guid>\xC9\xE3-1</guid><getSessionId>s</getSessionId>");
  ASSERT_EQ(result(kGet, get, &out), 0);
  std::string listed = out;
  EXPECT_NE(listed.find("<taskID>1</taskID>"), std::string::npos) << listed;
  EXPECT_NE(listed.find("<taskStatus>1</taskStatus>"), std::string::npos) << listed;
  EXPECT_NE(listed.find("<startTime>\n                    <year>2015</year>"), std::string::npos) << listed;
  // The session id sent as s comes back as s-next, which shows that the value is taken from the
  // answer and not copied from the request.
  EXPECT_NE(listed.find("</result>\n        <status>0</status>\n        <getSessionId>s-next</getSessionId>"),
            std::string::npos)
      << listed;

  // The document contains a res even though this operation does not transmit it, which is what the
  // next check relies on.
  ASSERT_EQ(command(kControl, accessDoc("ControlCameraPassBackManualRecord", "<controlType>1</controlType><res>x</res>")),
            0);
  EXPECT_FALSE(server_.LastEnvrAccess().resSent);  // control sends no res
  // The status was 1 in the first listing and is 2 now, so the control command changed the task
  // and did not merely return 0.
  ASSERT_EQ(result(kGet, get, &out), 0);
  EXPECT_NE(std::string(out).find("<taskStatus>2</taskStatus>"), std::string::npos) << out;
  EXPECT_EQ(command(kControl, accessDoc("ControlCameraPassBackManualRecord", "<controlType>9</controlType>")), -1);
  // A refusal without a fault leaves no error text, so callers cannot count on finding one after
  // every -1.
  EXPECT_EQ(errorText(), "");

  // Task id 1 is the one shown in the listing above.
  const std::string del = accessDoc("DeleteCameraPassBackManualRecord", "<delType>0</delType><taskID>1</taskID>"
                                                                         "<res>d</res>");
  ASSERT_EQ(command(kDelete, del), 0);
  EXPECT_EQ(server_.LastEnvrAccess().res, "d");  // delete sends its res
  EXPECT_TRUE(server_.EnvrTasks().empty());
  EXPECT_EQ(command(kDelete, del), -1);  // already gone: false
  // Listing still succeeds when no task is left, with an empty result element.
  ASSERT_EQ(result(kGet, get, &out), 0);
  EXPECT_NE(std::string(out).find("<result />"), std::string::npos) << out;
  // By now the password has been sent with check, get, control and delete, so the search covers
  // all of these calls.
  EXPECT_EQ(log().find("pw-secret"), std::string::npos);  // never in the log
}

TEST_F(EnvrPassBackExports, RefusalsFaultsAndTransport) {
  const char* out = nullptr;
  const int port = server_.Port();
  const std::string set = setDoc(segment(8, 9));
  // One argument is unusable in each call of this group, and none of the calls may reach the
  // server.
  EXPECT_EQ(fn<ResultFn>(kSet)(nullptr, "127.0.0.1", port, set.c_str(), &out), -3);
  EXPECT_EQ(fn<ResultFn>(kSet)(handle_, nullptr, port, set.c_str(), &out), -3);
  EXPECT_EQ(fn<ResultFn>(kSet)(handle_, "127.0.0.1", 0, set.c_str(), &out), -3);
  EXPECT_EQ(fn<ResultFn>(kSet)(handle_, "127.0.0.1", port, nullptr, &out), -3);
  // The document does not belong to this operation, which would give -1 if it were read. The -3
  // shows that the output pointer is checked first.
  EXPECT_EQ(fn<ResultFn>(kGet)(handle_, "127.0.0.1", port, set.c_str(), nullptr), -3);
  EXPECT_EQ(fn<CommandFn>(kDelete)(nullptr, "127.0.0.1", port, set.c_str()), -3);
  EXPECT_EQ(server_.RequestCount(), 0u);

  server_.SetFault("recorder busy");
  EXPECT_EQ(result(kSet, set, &out), -1);
  // The fault text from the server is kept on the handle word for word.
  EXPECT_EQ(errorText(), "recorder busy");
  // Unreadable documents: -3 for set, -1 for the others; nothing sent, the
  // error text emptied.
  const size_t sent = server_.RequestCount();
  EXPECT_EQ(result(kSet, setDoc(segment(8, 9), "<guid/>"), &out), -3);
  // The text of the earlier fault must be gone, or a caller would take it for the reason of this
  // failure.
  EXPECT_EQ(errorText(), "");
  EXPECT_EQ(result(kGet, accessDoc("GetCameraPassBackManualRecord", "<guid>g</guid>"), &out), -1);  // no Type
  // Without delType the request is not sent, even though the task id is given.
  EXPECT_EQ(command(kDelete, accessDoc("DeleteCameraPassBackManualRecord", "<taskID>1</taskID>")), -1);
  EXPECT_EQ(command(kStream, "<SetCVRCameraPassBackManualRecordStreamInfo><param><guid>g</guid><url>u</url>"
                             "</param></SetCVRCameraPassBackManualRecordStreamInfo>"),
            -1);
  EXPECT_EQ(server_.RequestCount(), sent);
  // The fault is lifted first, since it would also give -1 and hide the case of the missing
  // result.
  server_.SetFault("");
  server_.SetDropResult(true);
  EXPECT_EQ(result(kSet, set, &out), -1);  // an answer without its result
  EXPECT_EQ(result(kGet, accessDoc("GetCameraPassBackManualRecord", "<Type>1</Type>"), &out), -1);
  server_.Stop();
  // Uses the port saved at the start of the test, now that nothing listens there.
  EXPECT_EQ(result(kSet, set, &out, port), -2);
  EXPECT_EQ(command(kControl, accessDoc("ControlCameraPassBackManualRecord", "<controlType>1</controlType>"), port),
            -2);
}

// Set is the operation that can show this order: its unreadable document would give -3, so a -1
// means TLS setup failed first. For the others both failures look the same.
TEST_F(EnvrPassBackExports, TlsComesBeforeTheInputIsRead) {
  // Points to a CA file that this test does not create.
  setenv("KAVREL_SOAP_CAFILE", (dir_ / "missing.pem").c_str(), 1);
  ASSERT_EQ(fn<HttpsFn>(93)(handle_, 1), 0);
  const char* out = nullptr;
  EXPECT_EQ(result(kSet, "<x", &out), -1);
  unsetenv("KAVREL_SOAP_CAFILE");
}

TEST_F(EnvrPassBackExports, HttpsVerifiesThePeer) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  ASSERT_EQ(fn<HttpsFn>(93)(handle_, 1), 0);
  // The same two documents are sent to every server in the loop, so the results differ only
  // through the certificate.
  const std::string get = accessDoc("GetCameraPassBackManualRecord", "<Type>1</Type><guid>g</guid>");
  const std::string stream = "<SetCVRCameraPassBackManualRecordStreamInfo><guid>\xC9\xE3-1</guid><param>"
                             "<url>rtsp://10.0.0.8/p</url></param></SetCVRCameraPassBackManualRecordStreamInfo>";
  // A certificate from an untrusted CA, or one for another host: the
  // handshake fails, -1 from every operation and nothing reaches the recorder.
  for (const auto& [pem, code] : {std::pair<std::string, int>{certs.ServerPem(), 0}, {certs.OtherCaServerPem(), -1},
                                  {certs.WrongHostPem(), -1}}) {
    // A new server for each certificate starts with no tasks and a request count of zero, which
    // the expectations below depend on.
    ManualRecordServer tls;
    tls.UseTls(pem);
    ASSERT_TRUE(tls.Start());
    const char* out = nullptr;
    // Has to come first: the stream call needs a task with this guid, and the delete call needs
    // task id 1.
    EXPECT_EQ(result(kSet, setDoc(segment(8, 9)), &out, tls.Port()), code) << pem;
    // The guid g was never set on this server, yet the call succeeds, because an unknown task is
    // not an error for a check.
    EXPECT_EQ(result(kCheck, accessDoc("CheckCvrRecordPassBackManualExecutable", "<guid><string>g</string></guid>"),
                     &out, tls.Port()),
              code)
        << pem;
    EXPECT_EQ(command(kStream, stream, tls.Port()), code) << pem;
    EXPECT_EQ(result(kGet, get, &out, tls.Port()), code) << pem;
    EXPECT_EQ(command(kControl, accessDoc("ControlCameraPassBackManualRecord", "<controlType>1</controlType>"),
                      tls.Port()),
              code)
        << pem;
    // Removes the task created by set in this same pass, so it can return 0 with the good
    // certificate.
    EXPECT_EQ(command(kDelete, accessDoc("DeleteCameraPassBackManualRecord", "<delType>0</delType><taskID>1</taskID>"),
                      tls.Port()),
              code)
        << pem;
    // Six operations make six requests, or none at all when the handshake fails.
    EXPECT_EQ(tls.RequestCount(), code == 0 ? 6u : 0u) << pem;
    if (code != 0) {
      // A failed handshake brings no fault from the peer, so the error text stays empty.
      EXPECT_EQ(errorText(), "") << pem;
    }
  }
  // Later tests in the same process would otherwise inherit this CA file.
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
