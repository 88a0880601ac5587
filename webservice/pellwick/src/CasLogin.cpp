#include "CasLogin.h"

#include <kiphar/kiphar.h>
#include <soapframe/SoapText.h>
#include <tolkrin/tolkrin.h>

#include <string>

#include "LoginForm.h"
#include "SimpleHttpClient.h"

namespace pellwick {

namespace {

constexpr long kPageTimeout = 30;
constexpr long kPostTimeout = 15;
constexpr size_t kMaxErrorText = 1023;

std::string Text(const char* s) { return s != nullptr ? s : ""; }

// The first capture group of `pattern` in `text`, or "" when it does not match.
std::string Capture(const std::string& text, const char* pattern) {
  std::string group;
  return SRegex_Search(text, pattern, group, 0) ? group : std::string();
}

std::string Digest(const char* algorithm, const std::string& input) {
  char out[128];
  return SSL_Digest(algorithm, input.c_str(), out, sizeof out) == 0 ? std::string(out) : std::string();
}

// A header value ends with its line, even where a pattern would run on.
std::string HeaderValue(const std::string& captured) { return captured.substr(0, captured.find_first_of("\r\n")); }

bool ScrapePage(const std::string& page, CasLoginSession& s) {
  s.cookie = HeaderValue(Capture(page, "Set-Cookie: (JSESSIONID=[^;]+)"));
  if (s.cookie.empty()) s.cookie = HeaderValue(Capture(page, "Set-Cookie: (ZUZARADORERE=[^;]+)"));
  if (s.cookie.empty()) return false;
  s.lt = Capture(page, "name=\"lt\" value=\"([^\"]+)\"");
  if (s.lt.empty()) return false;
  s.execution = Capture(page, "name=\"execution\" value=\"([^\"]+)\"");
  if (s.execution.empty()) return false;
  s.codeId = Capture(page, "name=\"codeId\" value=\"([^\"]+)\"");
  if (s.codeId.empty()) return false;
  s.vcode = Capture(page, "name=\"vcode\" value=\"([^\"]+)\"");
  return !s.vcode.empty();
}

// Every value is form-encoded, so that no scraped or caller-given text can
// add fields of its own to the form.
std::string BuildForm(const CasLoginRequest& r, const CasLoginSession& s, const std::string& passwordField,
                      const std::string& grade) {
  const std::string server = Text(r.server);
  const std::string serviceIP = server.substr(0, server.find(':'));
  std::string form = "username=" + urlEncode(soapframe::ansiToUtf8(r.user)) + "&password=" + urlEncode(passwordField) +
                     "&codeId=" + urlEncode(s.codeId) + "&lt=" + urlEncode(s.lt) + "&execution=" +
                     urlEncode(s.execution) + "&submit=%E7%99%BB%E5%BD%95&serviceIP=" + urlEncode(serviceIP) +
                     "&clientIP=" + urlEncode(Text(r.clientIP)) + "&clientMAC=" + urlEncode(Text(r.clientMAC)) +
                     "&imageCode=&imageCodeId=" + urlEncode(s.imageCodeId) + "&loginType=3&_eventId=submit";
  if (r.newMode) {
    form += "&pwdStrength=" + grade + "&encryptType=sha256&pwdForceChange=1&pwdSalted=0&vcode=" + urlEncode(s.vcode);
  }
  return form;
}

void ReportServerError(const std::string& answer) {
  const std::string message = Capture(answer, "class=\"error\">([^<]+)");
  if (message.empty()) return;
  soapframe::DebugOutputServerText(message, kMaxErrorText);
}

}  // namespace

int LoginByPwd(const CasLoginRequest& r, CasLoginSession& s, char* tgtOut, int tgtLen) {
  const std::string url = std::string(r.https ? "https://" : "http://") + Text(r.server) +
                          (r.newMode ? "/cas/login?original=true" : "/cas/login");
  s.Clear();
  std::string page;
  {
    SimpleHttpClient get("GET", url, kPageTimeout);
    if (!get.perform(true)) return -1;
    page = get.response();
  }
  if (!ScrapePage(page, s)) return -1;

  const std::string password = Text(r.password);
  std::string grade = "3";
  std::string first;  // the first digest
  if (r.passwordIsDigest) {
    first = password.substr(0, 127);
  } else if (r.newMode) {
    grade = gradePasswordStrength(password, Text(r.user));
    first = Digest("sha256", password);
  } else {
    // The old login page's script digests with MD5: the server expects it.
    first = Digest("md5", password);
  }
  // No first digest (a failed digest, or an empty given one) is no
  // password: nothing is posted.
  if (first.empty()) return -1;
  const std::string passwordField = Digest("sha256", first + s.vcode);
  if (passwordField.empty()) return -1;

  SimpleHttpClient post("POST", url, kPostTimeout);
  post.setCookie(s.cookie);
  post.setBody(BuildForm(r, s, passwordField, grade));
  if (!post.perform(true)) return -1;
  const std::string ticket = HeaderValue(Capture(post.response(), "Set-Cookie: CASTGC=([^\\;]+)"));
  if (ticket.empty()) {
    ReportServerError(post.response());
    return -1;
  }
  if (tgtOut == nullptr || tgtLen <= 0) return -1;
  soapframe::CopyAnswerField(tgtOut, static_cast<size_t>(tgtLen), ticket);
  return 0;
}

}  // namespace pellwick
