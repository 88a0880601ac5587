/*
 * Files a picture or clip in the work archive: the source is copied into the archive folder, a
 * picture also gets an XML label beside its copy, and the copy is then registered.
 * AddFileToWorkArchive runs these steps in that order on the default archive target. The label
 * text is built in memory from the camera's data and the picture's time, then written out in one
 * piece. An empty result means that no archive folder was given or that the copy failed, and in
 * both cases nothing is registered.
 */
#include "pictures/WorkArchive.h"

#include <cstdio>
#include <filesystem>

#include "common/MarkupEscape.h"
#include "common/StringConv.h"
#include "core/TaskInfoMgr.h"
#include "mirrel/mirrel.h"
#include "pictures/ArchiveTarget.h"
#include "pictures/PictureText.h"

namespace {

// These two lists are written before and after the filled elements, so their order is the order of
// the document. The strings are the element names themselves, so a changed spelling changes the
// format.
const char* const kEmptyBefore[] = {"targetName", "targetType", "resourceType", "isCoverAge", "resourceName",
                                    "labelShapes"};
const char* const kEmptyAfter[] = {"sex",          "bodyContour",     "hairStyle",       "hairColor",
                                   "skinColor",    "clothesStyle",    "clothesColor",    "collar",
                                   "clothesLenth", "trounsersStyle",  "trounsersColor",  "trounsersLength",
                                   "shoeStyle",    "shoeColor",       "bag",             "peopleIrradiatePos",
                                   "transportation", "behaviourFrature", "des"};

// Only the value is escaped, so name has to be a valid element name already. An empty value gives
// the short form, such as <feature/>.
std::string Element(const char* name, const std::string& value) {
  if (value.empty()) return std::string("<") + name + "/>";
  return std::string("<") + name + ">" + MarkupEscape(value) + "</" + name + ">";
}

}  // namespace

std::string LabelDescriptorText(const std::string& longitude, const std::string& latitude,
                                const std::string& cameraName, const std::string& timeText) {
  std::string text = "<lableToolParam>";
  for (const char* name : kEmptyBefore) text += Element(name, "");
  text += Element("resourceHappenPlace", cameraName);
  text += Element("resourceHappenTime", timeText);
  text += Element("feature", "");
  text += Element("resourceLongtitude", longitude);
  text += Element("resourceLatitude", latitude);
  for (const char* name : kEmptyAfter) text += Element(name, "");
  text += "</lableToolParam>";
  // The body is converted as a whole, so the camera name and the other values must arrive in the
  // ANSI code page. Text that is already UTF-8 would be converted a second time.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + AnsiToUtf8(text);
}

// An empty path returns 0 before any text is built.
int WriteLabelDescriptor(const std::string& path, const std::string& longitude, const std::string& latitude,
                         const std::string& cameraName, const std::string& timeText) {
  if (path.empty()) return 0;
  std::string text = LabelDescriptorText(longitude, latitude, cameraName, timeText);
  if (FILE* file = std::fopen(LocalPath(path).c_str(), "w+")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  return 1;
}

std::string AddFileToWorkArchive(const std::string& folder, const std::string& name, int kind, int64_t time,
                                 const std::string& indexCode, const char* source) {
  CArchiveTarget target;
  target.LoadDefault();
  std::string archive = target.QueryPath(5, nullptr);
  std::string from = JoinFilePath(folder, name);
  if (archive.empty()) return {};
  std::string to = JoinFilePath(archive, name);
  std::error_code error;
  // With copy_options::none an existing target is an error, so a second file of the same name
  // never replaces the first. The overload with error reports the failure there instead of
  // throwing.
  std::filesystem::copy_file(LocalPath(from), LocalPath(to), std::filesystem::copy_options::none, error);
  if (error) {
    mirrel_write(MIRREL_ERROR, "MainUI", Utf8ToAnsi("<%d>\t<%s>,复制文件[%s]到工作档案[%s]失败...[error:%d]").c_str(),
                 __LINE__, source, from.c_str(), to.c_str(), error.value());
    return {};
  }
  // Only kind 0 gets a label. It is written before AddFile, so the label step is over by the time
  // the copy is registered.
  if (kind == 0) {
    TASK_BEGIN_INFO camera;
    CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(indexCode, camera);
    WriteLabelDescriptor(to + ".xml", camera.longitude, camera.latitude, camera.cameraName, FormatLocalTime(time));
  }
  target.AddFile(LocalPath(to));
  return to;
}
