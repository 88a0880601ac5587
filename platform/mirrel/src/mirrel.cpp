/*
 * Sends printf-style lines to log4cxx, configured from a properties file or from built-in
 * rolling-file settings. Opening works out the log folder and program name, puts them into the
 * configuration and hands it to log4cxx. A write opens the log if needed, checks the level,
 * formats the text, converts it to UTF-8 where necessary and passes it on. One mutex guards the
 * configured flag together with opening and closing; formatting and output run outside it.
 */
#include "mirrel/mirrel.h"

#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "codepage/codepage.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;
bool g_configured = false;

fs::path ProgramPath() {
  std::error_code ec;
  // The link names the running executable, so the result does not depend on the current directory.
  // On failure the path is empty and the folders derived from it become relative.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

// The properties file may refer to ${MIRREL_LOG_DIR} and ${MIRREL_PROGRAM}:
// the environment's values when it has them, else the logs folder beside the
// program and the program's name. They are put into the configuration here,
// never into the environment, which other threads and started programs share.
struct LogVariables {
  std::string logDir;
  std::string program;
};

LogVariables ResolveLogVariables() {
  LogVariables v;
  const fs::path program = ProgramPath();
  const char* dir = std::getenv("MIRREL_LOG_DIR");
  const char* name = std::getenv("MIRREL_PROGRAM");
  // A variable that is set but empty still counts as set; only a missing one falls back.
  v.logDir = dir != nullptr ? dir : (program.parent_path() / "logs").string();
  v.program = name != nullptr ? name : (program.empty() ? std::string("program") : program.filename().string());
  return v;
}

void ReplaceAllText(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that itself contains the
  // placeholder cannot loop forever.
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
    text.replace(p, from.size(), to);
  }
}

void Substitute(log4cxx::helpers::Properties& props, const LogVariables& v) {
  for (const auto& key : props.propertyNames()) {
    std::string value = props.getProperty(key);
    ReplaceAllText(value, "${MIRREL_LOG_DIR}", v.logDir);
    ReplaceAllText(value, "${MIRREL_PROGRAM}", v.program);
    props.setProperty(key, value);
  }
}

fs::path FindProperties(const char* name) {
  if (name == nullptr || *name == '\0') return {};
  fs::path p(name);
  std::error_code ec;
  // A relative name is tried against the current directory first and then beside the program; an
  // absolute name gets no second try.
  if (p.is_absolute() || fs::exists(p, ec)) return fs::exists(p, ec) ? p : fs::path();
  fs::path beside = ProgramPath().parent_path() / p;
  return fs::exists(beside, ec) ? beside : fs::path();
}

void ConfigureDefault(const LogVariables& v) {
  using log4cxx::helpers::Properties;
  Properties props;
  const std::string file = v.logDir + "/" + v.program + ".log";
  // At DEBUG the default log keeps MIRREL_TRACE lines and drops MIRREL_DETAIL ones, which LevelOf
  // maps to log4cxx's lower TRACE level.
  props.setProperty(LOG4CXX_STR("log4j.rootLogger"), LOG4CXX_STR("DEBUG, file"));
  props.setProperty(LOG4CXX_STR("log4j.appender.file"), LOG4CXX_STR("org.apache.log4j.RollingFileAppender"));
  props.setProperty(LOG4CXX_STR("log4j.appender.file.File"), file);
  props.setProperty(LOG4CXX_STR("log4j.appender.file.MaxFileSize"), LOG4CXX_STR("10MB"));
  props.setProperty(LOG4CXX_STR("log4j.appender.file.MaxBackupIndex"), LOG4CXX_STR("10"));
  props.setProperty(LOG4CXX_STR("log4j.appender.file.Encoding"), LOG4CXX_STR("UTF-8"));
  props.setProperty(LOG4CXX_STR("log4j.appender.file.layout"), LOG4CXX_STR("org.apache.log4j.PatternLayout"));
  props.setProperty(LOG4CXX_STR("log4j.appender.file.layout.ConversionPattern"),
                    LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} [%t] %-5p %c - %m%n"));
  log4cxx::PropertyConfigurator::configure(props);
}

// Opens the log once; the caller holds g_lock.
int OpenLocked(const char* propertiesFile) {
  // log4cxx decodes char texts with the process locale: a UTF-8 locale keeps
  // our (already UTF-8) lines intact whatever LANG says.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const LogVariables vars = ResolveLogVariables();
  std::error_code ec;
  // The folder is made before the appender opens its file in it; an error here is ignored and does
  // not change the return code.
  fs::create_directories(vars.logDir, ec);
  fs::path path = FindProperties(propertiesFile);
  int rc = 0;
  if (!path.empty()) {
    log4cxx::helpers::Properties props;
    props.load(std::make_shared<log4cxx::helpers::FileInputStream>(path.string()));
    Substitute(props, vars);
    log4cxx::PropertyConfigurator::configure(props);
  } else {
    ConfigureDefault(vars);
    // Passing null asks for the default and is a success; a name that leads to no file, the empty
    // one included, returns -1 although the log is open.
    rc = propertiesFile == nullptr ? 0 : -1;
  }
  g_configured = true;
  return rc;
}

// The names are shifted by one: MIRREL_TRACE becomes DEBUG and MIRREL_DETAIL becomes TRACE.
// Numbers above MIRREL_ERROR count as errors, and those below MIRREL_DETAIL as DEBUG.
log4cxx::LevelPtr LevelOf(int level) {
  switch (level) {
    case MIRREL_DETAIL:
      return log4cxx::Level::getTrace();
    case MIRREL_TRACE:
      return log4cxx::Level::getDebug();
    case MIRREL_INFO:
      return log4cxx::Level::getInfo();
    case MIRREL_WARN:
      return log4cxx::Level::getWarn();
    default:
      return level >= MIRREL_ERROR ? log4cxx::Level::getError() : log4cxx::Level::getDebug();
  }
}

log4cxx::LoggerPtr LoggerOf(const char* module) {
  return (module == nullptr || *module == '\0') ? log4cxx::Logger::getRootLogger() : log4cxx::Logger::getLogger(module);
}

// Converts UTF-8 to itself in strict mode just to learn whether it succeeds; the converted text is
// thrown away.
bool IsUtf8(const std::string& s) {
  std::string ignored;
  return codepage::Convert(s, codepage::CP_UTF8, codepage::CP_UTF8, ignored, codepage::ConvertMode::Strict);
}

}  // namespace

int mirrel_open(const char* propertiesFile, int /*flags*/) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Opening again drops the earlier configuration first, so that its appenders do not stay
  // attached beside the new ones.
  if (g_configured) log4cxx::LogManager::resetConfiguration();
  return OpenLocked(propertiesFile);
}

void mirrel_close() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_configured) return;
  log4cxx::LogManager::shutdown();
  // Clearing the flag lets a later write open the log again, then with the default configuration.
  g_configured = false;
}

namespace {

void EnsureOpen() {
  std::lock_guard<std::mutex> guard(g_lock);
  // OpenLocked must not take the mutex itself: it is held here, and std::mutex cannot be locked
  // twice by one thread.
  if (!g_configured) OpenLocked(nullptr);
}

}  // namespace

bool mirrel_enabled(int level, const char* module) {
  EnsureOpen();
  return LoggerOf(module)->isEnabledFor(LevelOf(level));
}

void mirrel_vwrite(int level, const char* module, const char* format, va_list args) {
  if (format == nullptr) return;
  EnsureOpen();
  // A line below the logger's level is neither formatted nor converted
  // (callers log per element of large documents).
  auto logger = LoggerOf(module);
  auto lvl = LevelOf(level);
  if (!logger->isEnabledFor(lvl)) return;
  char small[1024];
  va_list copy;
  // Formatting uses up a va_list, so the first attempt works on a copy and leaves args for a
  // possible second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  std::string text;
  // The count leaves out the terminator: 1023 characters still fit in the 1024-byte buffer, while
  // 1024 would be cut and take the second pass.
  if (static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else {
    // One extra byte holds the terminator vsnprintf writes; the resize afterwards takes it off
    // again.
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
  }
  // Lines are GBK inside the programs; a line that is already valid UTF-8
  // (wire texts) is written as it is.
  if (!IsUtf8(text)) text = codepage::GbkToUtf8(text);
  // The level was already checked above, so the call that skips that check is used.
  logger->forcedLog(lvl, text);
}

void mirrel_write(int level, const char* module, const char* format, ...) {
  va_list args;
  va_start(args, format);
  mirrel_vwrite(level, module, format, args);
  va_end(args);
}
