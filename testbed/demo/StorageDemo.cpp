// The storage REST client: a snapshot-like picture drawn with the drawing
// layer goes up to the storage stand-in, is looked up there and comes back
// down, byte for byte.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "DemoRunner.h"
#include "DemoSections.h"
#include "DemoTempFolder.h"
#include "StorageServer.h"
#include "mirrel/mirrel.h"
#include "rostavel/rostavel.h"
#include "winapi/gdiplus.h"

namespace {

// A file that cannot be opened reads as an empty string, so callers that must tell the two apart
// check the transfer's return value as well.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns a pointer into the static array, so it stays valid after the call; null means that the
// encoder list did not fit, could not be read or has no such type.
const CLSID* EncoderFor(const wchar_t* mime) {
  static Gdiplus::ImageCodecInfo codecs[8];
  UINT count = 0, size = 0;
  // The size is in bytes and includes the strings that GDI+ stores behind the records, which is
  // why it is compared with the whole array and not with a count of eight.
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size > sizeof codecs) return nullptr;
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return nullptr;
  for (UINT i = 0; i < count; ++i)
    if (std::wcscmp(codecs[i].MimeType, mime) == 0) return &codecs[i].Clsid;
  return nullptr;
}

// A camera picture as a worker would capture it: a scene, a marked box and
// the camera's caption.
void DrawPicture(const std::string& path) {
  using namespace Gdiplus;
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  DemoExpect(GdiplusStartup(&token, &input, nullptr) == Ok, "the drawing layer did not start");
  // Starts as an error so that a missing JPEG encoder, which skips the Save, is caught by the
  // check at the end.
  Status saved = GenericError;
  {
    // The inner block destroys the bitmap, brushes, pen and font before GdiplusShutdown; GDI+
    // objects must not outlive it.
    Bitmap picture(480, 270);
    Graphics g(&picture);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(Color(255, 34, 52, 74));
    SolidBrush ground(Color(255, 70, 92, 60));
    g.FillRectangle(&ground, 0, 170, 480, 100);
    SolidBrush building(Color(255, 120, 120, 130));
    // Both buildings end at y 180, ten pixels below the top of the ground, and are painted after
    // it so that they cover it there.
    g.FillRectangle(&building, 60, 70, 140, 110);
    g.FillRectangle(&building, 260, 40, 110, 140);
    Pen mark(Color(255, 255, 210, 0), 3.0f);
    // Frames the second building with ten pixels to spare on each side: 260 to 370 across becomes
    // 250 to 380, and 40 to 180 down becomes 30 to 190.
    g.DrawRectangle(&mark, 250, 30, 130, 160);
    Font font(L"DejaVu Sans", 12.0f);
    SolidBrush ink(Color(255, 255, 255, 255));
    g.DrawString(L"cam-0001  2026-12-21 10:30:00", -1, &font, PointF(10.0f, 240.0f), &ink);
    const std::wstring wide(path.begin(), path.end());
    const CLSID* jpeg = EncoderFor(L"image/jpeg");
    if (jpeg != nullptr) saved = picture.Save(wide.c_str(), jpeg);
  }
  GdiplusShutdown(token);
  // Checked only after the shutdown, so a failure does not leave the drawing layer running.
  DemoExpect(saved == Ok, "the picture could not be saved as JPEG");
}

STORAGE_SERVER_INFO LoginOf(const StorageServer& server) {
  STORAGE_SERVER_INFO info;
  // Fields not filled in below stay zero, and snprintf cuts a text that is too long while still
  // ending it with a zero.
  std::memset(&info, 0, sizeof info);
  std::snprintf(info.ip, sizeof info.ip, "127.0.0.1");
  info.port = server.port();
  std::snprintf(info.user, sizeof info.user, "%s", server.options().user.c_str());
  std::snprintf(info.password, sizeof info.password, "%s", server.options().password.c_str());
  return info;
}

// A chain in which the upload's answer feeds the rest: up.id keys the lookup, up.url the download
// and up.thumbUrl the thumbnail. Results are printed before they are checked, so the transcript
// shows the values behind a failure.
void Transfer(DemoOutput& out, const StorageServer& server, const std::string& picture) {
  const STORAGE_SERVER_INFO info = LoginOf(server);
  STORAGE_UPLOAD_PARAM param;
  std::memset(&param, 0, sizeof param);
  std::snprintf(param.dirId, sizeof param.dirId, "case-2026-118");
  std::snprintf(param.docTitle, sizeof param.docTitle, "snapshot cam-0001");
  STORAGE_UPLOAD_RESULT up;
  std::memset(&up, 0, sizeof up);
  const int uploaded = rostavel_file_upload(&info, picture.c_str(), &param, &up);
  out.Line("   rostavel_file_upload = %d: ret %s \"%s\", id %s, md5 %s", uploaded, up.ret,
           DemoOutput::Show(up.msg).c_str(), up.id, up.docMd5);
  out.Line("      url %s, thumbnail %s", up.url, up.thumbUrl);
  DemoExpect(uploaded == 0, "the upload failed");

  STORAGE_FILE_INFO file;
  std::memset(&file, 0, sizeof file);
  const int looked = rostavel_get_file_info_by_id(&info, up.id, &file);
  out.Line("   rostavel_get_file_info_by_id = %d: \"%s\" (%s), %s bytes, folder %s, md5 %s", looked,
           DemoOutput::Show(file.docName).c_str(), DemoOutput::Show(file.docTitle).c_str(), file.docSize,
           file.dirId, file.docMd5);
  DemoExpect(looked == 0, "the file information was not found");
  STORAGE_SPACE_INFO space;
  std::memset(&space, 0, sizeof space);
  // The one call that may fail quietly; the transcript then just lacks the line.
  if (rostavel_get_space_info(&info, &space) == 0)
    out.Line("   rostavel_get_space_info: free %s of %s", space.freeSpace, space.totalSpace);
  out.Line("   files on the server: %zu", server.FileIds().size());

  const std::string back = out.PathOf("snapshot_downloaded.jpg");
  const int downloaded = rostavel_file_download_by_url(&info, back.c_str(), up.url);
  // Compares the full contents of both files rather than their md5, and only when the download
  // reported success, so a leftover or missing file cannot pass for a match.
  const bool same = downloaded == 0 && ReadWhole(back) == ReadWhole(picture);
  out.Line("   rostavel_file_download_by_url = %d, the same bytes as uploaded: %s", downloaded, same ? "yes" : "no");
  out.NoteFile(back, "downloaded");
  DemoExpect(same, "the download differs from the upload");
  // The stand-in hands out a placeholder rather than a real thumbnail, so
  // it stays out of the outputs.
  DemoTempFolder scratch;
  const std::string thumb = (scratch.Path() / "thumbnail").string();
  // The result is printed but not checked; if no file was written, the size shows as 0.
  const int thumbnail = rostavel_get_thumbnail_by_url(&info, thumb.c_str(), up.thumbUrl);
  out.Line("   rostavel_get_thumbnail_by_url = %d (%zu bytes of the stand-in's placeholder)", thumbnail,
           ReadWhole(thumb).size());
}

}  // namespace

void ShowStorage(DemoOutput& out) {
  const std::string picture = out.PathOf("snapshot.jpg");
  DrawPicture(picture);
  out.NoteFile(picture, "drawn with the drawing layer");

  // Declared before the server, so the folder it keeps its files in is removed only after the
  // server has been destroyed.
  DemoTempFolder root;
  StorageServerOptions options;
  options.root = root.Path().string();
  options.password = "store-Pw-8812";
  options.token = "5f0c2a9e7d3b41c6a8e29f0b3c4d5e6f";
  out.NoteSecret(options.password);
  out.NoteSecret(options.token);
  StorageServer server(options);
  DemoExpect(server.Start(), "the storage stand-in did not start");
  out.Line("   storage stand-in on 127.0.0.1:%d, login \"%s\" password \"%s\"", server.port(), options.user.c_str(),
           MaskSecret(options.password.c_str()));

  // This call reports success with 1, unlike the transfer calls, where 0 is success. If it fails,
  // rostavel_fini is not run.
  DemoExpect(rostavel_init() == 1, "the storage client did not start");
  try {
    Transfer(out, server, picture);
  } catch (...) {
    // Each successful rostavel_init is paired with one rostavel_fini on both ways out; rethrowing
    // keeps the section marked as failed.
    rostavel_fini();
    throw;
  }
  rostavel_fini();
}
