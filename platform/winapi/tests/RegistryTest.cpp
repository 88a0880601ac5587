// The file-backed registry: keys, values, errors, and sharing with another
// process.
#include <cstring>

#include "KernelTestSupport.h"
#include "winapi/registry.h"

namespace {

using RegistryTest = KernelTest;

// Checks registry calls by the status they return, with no GetLastError involved. SetText writes
// through an open handle and counts the closing zero in the stored size, while QueryText opens the
// path afresh from a root, so a value read back does not depend on the writer's handle. Steps
// within a test build on one another: a key is made before it is queried, and its children go
// before it does. The last two tests also edit the file named by KAVREL_REGISTRY directly.
LSTATUS SetText(HKEY key, const char* name, const std::string& text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

// Turns each failure into a marker, so a single comparison tells an unopened key from an unread
// value. The buffer takes 511 characters and the zero; longer text would also come back as "<no
// value>".
std::string QueryText(HKEY root, const char* subKey, const char* name) {
  HKEY key = 0;
  if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char buffer[512] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

TEST_F(RegistryTest, CreatesOpensQueriesAndDeletesKeys) {
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "qortest\\shell\\open\\command", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "qortest\\shell\\open\\command", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const std::string command = "\"/opt/q r/Tool.exe\" \"%1\"";
  EXPECT_EQ(SetText(key, nullptr, command), ERROR_SUCCESS);
  RegCloseKey(key);

  // Names compare without regard to case; the default value is "" or null.
  EXPECT_EQ(QueryText(HKEY_CLASSES_ROOT, "QORTEST\\Shell\\Open\\Command", ""), command);
  // Creating the leaf created the keys above it too: this one opens but has no default value, so
  // the answer is not "<no key>".
  EXPECT_EQ(QueryText(HKEY_CLASSES_ROOT, "qortest\\shell", nullptr), "<no value>");
  EXPECT_EQ(QueryText(HKEY_LOCAL_MACHINE, "qortest\\shell", nullptr), "<no key>");

  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "qortest\\shell", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  // Paths are relative to the handle on "qortest\shell". Deletion has to go from the leaf up:
  // "open" is refused until "open\command" is gone, and a second delete of that leaf finds
  // nothing.
  EXPECT_EQ(RegDeleteKeyA(key, "open"), ERROR_ACCESS_DENIED);  // still has "command"
  EXPECT_EQ(RegDeleteKeyA(key, "open\\command"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(key, "open\\command"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(key, "open"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(QueryText(HKEY_CLASSES_ROOT, "qortest\\shell\\open\\command", ""), "<no key>");
}

TEST_F(RegistryTest, ValuesKeepTheirBytesTypeAndSize) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "ToolsMd5_{1FEED0B5-D7AF-4e18-BE57-F7R10E0A9615}\\player", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  // The name holds a space, "=", brackets, "%" and "@", and the data holds every byte including
  // zero and newline, so storing either unescaped in lines of text would damage it. The length is
  // passed as 256 because the zeros inside cannot mark an end.
  ASSERT_EQ(RegSetValueExA(key, "bin =[]%@", 0, REG_BINARY, reinterpret_cast<const BYTE*>(everyByte.data()), 256),
            ERROR_SUCCESS);
  DWORD number = 0x12345678;
  // A value literally named "@" must stay apart from the default value: the later query with a
  // null name still expects ERROR_FILE_NOT_FOUND.
  ASSERT_EQ(RegSetValueExA(key, "@", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "md5", "d41d8cd98f00b204e9800998ecf8427e"), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "BIN =[]%@", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 256u);
  std::string read(256, '\0');
  // One byte too few: the query fails but raises size from 255 to the needed 256, and the next
  // call passes that size on unchanged and succeeds.
  size = 255;
  EXPECT_EQ(RegQueryValueExA(key, "bin =[]%@", nullptr, nullptr, reinterpret_cast<BYTE*>(read.data()), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 256u);
  EXPECT_EQ(RegQueryValueExA(key, "bin =[]%@", nullptr, nullptr, reinterpret_cast<BYTE*>(read.data()), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(read, everyByte);
  DWORD readNumber = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "@", nullptr, &type, reinterpret_cast<BYTE*>(&readNumber), &size), ERROR_SUCCESS);
  EXPECT_EQ(readNumber, number);
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // With a null buffer the incoming size is no limit: 0 goes in, and 32 digits plus the zero come
  // out.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "md5", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 33u);  // the zero counts as stored
  RegCloseKey(key);
}

TEST_F(RegistryTest, AccessRightsAndBadHandlesAreChecked) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The rights asked for at creation bind the handle, even for the process that made the key.
  EXPECT_EQ(SetText(key, "x", "y"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The variable keeps its old number after the close, and no key is opened in between that could
  // take the number over.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetText(key, "x", "y"), ERROR_INVALID_HANDLE);
  // A leading backslash, and below it an empty name between two backslashes, count as malformed
  // paths rather than missing keys.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\Kavrel", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
}

TEST_F(RegistryTest, AnotherProcessSeesAndMakesChanges) {
  PROCESS_INFORMATION child = StartHelper({"reg-set", "Software\\Quorvane\\Tandrel", "InstallPath", "/opt/tandrel"});
  // Waiting for the helper to exit ensures its write is over before this process looks.
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(QueryText(HKEY_CURRENT_USER, "Software\\Quorvane\\Tandrel", "installpath"), "/opt/tandrel");
  // A damaged line is skipped; the rest of the file still reads.
  FILE* file = fopen(getenv("KAVREL_REGISTRY"), "a");
  fputs("[broken%G]\nnot a value line\n", file);
  // Closing flushes the appended lines, so the query below reads a file that contains them.
  fclose(file);
  EXPECT_EQ(QueryText(HKEY_CURRENT_USER, "Software\\Quorvane\\Tandrel", "InstallPath"), "/opt/tandrel");
}

TEST_F(RegistryTest, AForeignFileIsNeverOverwritten) {
  const char* text = "some other file\n";
  // Mode "w" empties the file first, leaving only the foreign text in it.
  FILE* file = fopen(getenv("KAVREL_REGISTRY"), "w");
  fputs(text, file);
  fclose(file);
  HKEY key = 0;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_BADDB);
  // Reading is milder than creating: a foreign file counts as one without keys, so the open
  // reports a missing key, not ERROR_BADDB.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  char back[64] = {};
  file = fopen(getenv("KAVREL_REGISTRY"), "r");
  ASSERT_NE(fgets(back, sizeof back, file), nullptr);
  fclose(file);
  EXPECT_STREQ(back, text);
}

}  // namespace
