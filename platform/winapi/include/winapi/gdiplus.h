// GDI+: graphics on DCs and bitmaps, ARGB pens and brushes, images from
// streams and files (PNG, JPEG, BMP) and saving them, strings with string
// formats, and text outlines for measuring.
//
// Coordinates follow GDI+: pixel centres lie on whole numbers, so a one-pixel
// line at x = 3 covers the pixel column 3. Without anti-aliasing
// (SmoothingModeDefault, None, HighSpeed) shapes are drawn with hard edges.
// Texts are wide strings (wchar_t, one code point each).
#pragma once

#include <cstdint>

#include "winapi/Resource.h"
#include "winapi/gdi.h"

#ifndef GUID_DEFINED
#define GUID_DEFINED
// The four fields make 16 bytes with no padding (4 + 2 + 2 + 8). The guard lets another header
// that defines GUID first and sets GUID_DEFINED win; the comparison below sits inside the same
// guard and is then left out too.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
// Compares field by field, the three integers first, so most different identifiers are told apart
// before the byte loop runs. Code that looks up an encoder by its CLSID can use it, since CLSID is
// the same type.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
#endif
using CLSID = GUID;

namespace Gdiplus {

using REAL = float;
using INT = int;
using ARGB = DWORD;
using PixelFormat = INT;
namespace detail {
// Declared here and defined by the implementation. The classes below name it as a friend, so one
// struct can reach their private fields without public getters for the cairo pointers.
struct Access;
}

// Ok is zero, so a status used directly as a condition is true on failure. Constructors cannot
// return one; classes that can fail while being built keep it for GetLastStatus.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
};

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };
// Bold, italic, underline and strikeout are single bits that may be combined: bold with underline
// is 1 | 4 = 5. Such a sum need not have an enumerator of its own, which is why fonts and paths
// take the style as INT.
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3,
                 FontStyleUnderline = 4, FontStyleStrikeout = 8 };
enum SmoothingMode { SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1,
                     SmoothingModeHighQuality = 2, SmoothingModeNone = 3, SmoothingModeAntiAlias = 4,
                     SmoothingModeAntiAlias8x4 = 5 };
enum TextRenderingHint { TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
                         TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3,
                         TextRenderingHintAntiAlias = 4, TextRenderingHintClearTypeGridFit = 5 };
enum InterpolationMode { InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
                         InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3,
                         InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
                         InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7 };
enum PixelOffsetMode { PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1, PixelOffsetModeHighQuality = 2,
                       PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
// Single bits to be combined with |, for example NoWrap with NoClip is 0x1000 | 0x4000 = 0x5000.
// StringFormat keeps the result as INT.
enum StringFormatFlags { StringFormatFlagsNoWrap = 0x1000, StringFormatFlagsLineLimit = 0x2000,
                         StringFormatFlagsNoClip = 0x4000 };
enum StringTrimming { StringTrimmingNone = 0, StringTrimmingCharacter = 1, StringTrimmingWord = 2,
                      StringTrimmingEllipsisCharacter = 3, StringTrimmingEllipsisWord = 4,
                      StringTrimmingEllipsisPath = 5 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3,
                 DashStyleDashDotDot = 4 };

// The second lowest byte of each format is its bits per pixel: 0x18 is 24 here and 0x20 is 32 in
// the others. The two formats with alpha also share the bit 0x00040000, and the premultiplied one
// adds 0x00080000.
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// The member defaults make a plain default-constructed object a complete request for version 1, so
// callers need not fill in anything.
struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
// Start-up hands out a non-zero token; shut-down takes it back.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

// Holds one 32-bit value laid out as 0xAARRGGBB. Color(255, 128, 0) therefore holds 0xFFFF8000,
// with alpha filled in as 255.
class Color {
 public:
  // The default is opaque black, not transparent; a transparent colour has to be asked for with
  // alpha 0.
  Color() : argb_(0xFF000000u) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  // Alpha comes first, so adding a fourth argument to a three-part colour shifts the meaning of
  // all the others.
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // An integer converts silently and is read as ARGB. A COLORREF has red in its low byte and no
  // alpha, so plain red 0x000000FF passed here would become fully transparent blue; use
  // SetFromCOLORREF for those.
  Color(ARGB argb) : argb_(argb) {}  // NOLINT: implicit as in GDI+
  BYTE GetA() const { return BYTE(argb_ >> 24); }
  // The cast keeps only the low eight bits after the shift: 0x80FF4020 >> 16 is 0x80FF, which
  // gives red 0xFF.
  BYTE GetR() const { return BYTE(argb_ >> 16); }
  BYTE GetG() const { return BYTE(argb_ >> 8); }
  BYTE GetB() const { return BYTE(argb_); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  // A COLORREF carries no alpha, so the result is made opaque whatever alpha was held before.
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  // Alpha is dropped, not blended in, so a half-transparent colour comes back opaque after a trip
  // through COLORREF.
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  // Each byte is widened to ARGB before the shift. A BYTE would otherwise be promoted to signed
  // int, and 255 shifted by 24 would run into the sign bit.
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
  }

 private:
  ARGB argb_;
};

struct Point {
  Point() : X(0), Y(0) {}
  Point(INT x, INT y) : X(x), Y(y) {}
  INT X, Y;
};
struct PointF {
  PointF() : X(0), Y(0) {}
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  REAL X, Y;
};
// Holds a size, not the right and bottom edges of a GDI RECT. A RECT of 10, 20, 110, 70 becomes
// Rect(10, 20, 100, 50).
struct Rect {
  Rect() : X(0), Y(0), Width(0), Height(0) {}
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  INT X, Y, Width, Height;
};
struct RectF {
  RectF() : X(0), Y(0), Width(0), Height(0) {}
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  REAL X, Y, Width, Height;
};

// The protected constructor means only derived brushes can be made, and the virtual destructor
// lets one be deleted through a Brush pointer.
class Brush {
 public:
  virtual ~Brush() = default;
  Status GetLastStatus() const { return Ok; }

 protected:
  Brush() = default;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& c) : color_(c) {}
  Status GetColor(Color* c) const {
    if (!c) return InvalidParameter;
    *c = color_;
    return Ok;
  }
  Status SetColor(const Color& c) {
    color_ = c;
    return Ok;
  }

 private:
  friend struct detail::Access;
  Color color_;
};

// Keeps its own copy of the colour, so changing the Color it was made from has no effect on it;
// SetColor does that.
class Pen {
 public:
  explicit Pen(const Color& c, REAL width = 1.0f) : color_(c), width_(width) {}
  Pen(const Brush* brush, REAL width = 1.0f);
  Status SetDashStyle(DashStyle s) {
    dash_ = s;
    return Ok;
  }
  DashStyle GetDashStyle() const { return dash_; }
  Status SetWidth(REAL w) {
    width_ = w;
    return Ok;
  }
  REAL GetWidth() const { return width_; }
  Status SetColor(const Color& c) {
    color_ = c;
    return Ok;
  }
  Status GetColor(Color* c) const {
    if (!c) return InvalidParameter;
    *c = color_;
    return Ok;
  }
  Status GetLastStatus() const { return Ok; }

 private:
  friend struct detail::Access;
  Color color_;
  REAL width_;
  DashStyle dash_ = DashStyleSolid;
};

// Owns a raw UTF-8 buffer beside the wide name, so copying is written out by hand: a memberwise
// copy would leave two objects holding the same buffer. Font contains one by value and relies on
// this when it is copied.
class FontFamily {
 public:
  FontFamily();
  explicit FontFamily(const wchar_t* name, const void* collection = nullptr);
  ~FontFamily();
  FontFamily(const FontFamily& other);
  FontFamily& operator=(const FontFamily& other);
  // The family name as given (at most 31 characters and the terminator).
  Status GetFamilyName(wchar_t name[32], uint16_t language = 0) const;
  BOOL IsAvailable() const { return status_ == Ok; }
  Status GetLastStatus() const { return status_; }

 private:
  friend struct detail::Access;
  char* utf8_ = nullptr;  // the family name in UTF-8
  // Zero-filled, so it reads as an empty string until a name is stored; one of the 32 places is
  // for the terminator.
  wchar_t name_[32] = {};
  Status status_ = Ok;
};

class Font {
 public:
  // The size means nothing without its unit: 12 in the default UnitPoint is 12/72 inch, or 16
  // pixels at 96 dots per inch, while 12 in UnitPixel is 12 pixels.
  Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(const wchar_t* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
       const void* collection = nullptr);
  Font(HDC hdc, HFONT font);
  explicit Font(HDC hdc);
  REAL GetSize() const { return size_; }
  INT GetStyle() const { return style_; }
  Unit GetUnit() const { return unit_; }
  Status GetFamily(FontFamily* family) const;
  BOOL IsAvailable() const { return status_ == Ok; }
  Status GetLastStatus() const { return status_; }

 private:
  friend struct detail::Access;
  void FromLogFont(const LOGFONTA& lf);
  // Held by value, so the font does not need the caller's FontFamily to outlive it.
  FontFamily family_;
  REAL size_ = 0;
  INT style_ = FontStyleRegular;
  Unit unit_ = UnitPoint;
  Status status_ = Ok;
};

class StringFormat {
 public:
  // The language is accepted for the sake of the signature and ignored.
  explicit StringFormat(INT flags = 0, uint16_t language = 0) : flags_(flags) { (void)language; }
  Status SetAlignment(StringAlignment a) {
    align_ = a;
    return Ok;
  }
  StringAlignment GetAlignment() const { return align_; }
  Status SetLineAlignment(StringAlignment a) {
    lineAlign_ = a;
    return Ok;
  }
  StringAlignment GetLineAlignment() const { return lineAlign_; }
  // Replaces the whole set of flags. To add one, combine it with GetFormatFlags() first.
  Status SetFormatFlags(INT flags) {
    flags_ = flags;
    return Ok;
  }
  INT GetFormatFlags() const { return flags_; }
  Status SetTrimming(StringTrimming t) {
    trimming_ = t;
    return Ok;
  }
  StringTrimming GetTrimming() const { return trimming_; }
  Status GetLastStatus() const { return Ok; }
  // The result is const, so its setters cannot be called. To vary it, copy it into a StringFormat
  // of your own and change the copy.
  static const StringFormat* GenericDefault();
  static const StringFormat* GenericTypographic();

 private:
  friend struct detail::Access;
  INT flags_;
  StringAlignment align_ = StringAlignmentNear;
  // Vertical placement within the layout rectangle, where Near is the top; align_ is the placement
  // along the line.
  StringAlignment lineAlign_ = StringAlignmentNear;
  StringTrimming trimming_ = StringTrimmingCharacter;
};

// Value points to NumberOfValues items of the kind given by Type. The entry holds only the
// pointer, so the variable behind it must live until Save has returned.
struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues;
  ULONG Type;
  void* Value;
};
// The array has room for one entry, enough for a single setting such as EncoderQuality. A Count
// above 1 needs a larger block of memory, with the further entries following the first.
struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};
constexpr ULONG EncoderParameterValueTypeLong = 4;
extern const GUID EncoderQuality;

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const wchar_t* CodecName;
  const wchar_t* DllName;
  const wchar_t* FormatDescription;
  const wchar_t* FilenameExtension;
  const wchar_t* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};
// The encoders: "image/bmp", "image/jpeg" and "image/png".
Status GetImageEncodersSize(UINT* count, UINT* size);
// Call GetImageEncodersSize first and allocate `size` bytes rather than count times the struct
// size, as the two need not agree. Then look for the wanted MimeType and pass that entry's Clsid
// to Image::Save.
Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);

// Holds a picture as a cairo surface behind an untyped pointer, which keeps cairo's headers away
// from callers. Copying is deleted because two objects would hold the same surface; Clone is the
// way to a second picture. After construction from a stream or file, check GetLastStatus before
// using the picture.
class Image {
 public:
  explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  explicit Image(const wchar_t* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromFile(const wchar_t* filename, BOOL useEmbeddedColorManagement = FALSE);
  // Virtual, so a Bitmap deleted through an Image pointer is destroyed completely.
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  UINT GetWidth() const;
  UINT GetHeight() const;
  PixelFormat GetPixelFormat() const;
  Status GetLastStatus() const { return status_; }
  Image* Clone() const;
  Status Save(const wchar_t* filename, const CLSID* encoder, const EncoderParameters* params = nullptr);
  Status Save(IStream* stream, const CLSID* encoder, const EncoderParameters* params = nullptr);

 protected:
  // Lets Bitmap start from a base with no surface and status Ok, and fill in the fields itself.
  Image() = default;
  friend struct detail::Access;
  // Cairo's ARGB32 keeps colours multiplied by alpha, unlike Color. Half-transparent red
  // 0x80FF0000 is stored as 0x80800000, so code that touches the pixels directly has to convert
  // both ways.
  void* surface_ = nullptr;  // cairo image surface, ARGB32
  PixelFormat format_ = PixelFormat32bppARGB;
  Status status_ = Ok;
};

// Adds ways to make a picture and reach its pixels but no fields of its own; everything lives in
// Image.
class Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  Bitmap(HBITMAP bitmap, HPALETTE palette);
  explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  explicit Bitmap(const wchar_t* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette);
  // Hides Image::FromStream, so the result is a Bitmap. There is no such version of FromFile:
  // Bitmap::FromFile is the inherited one and returns an Image pointer.
  static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  Status GetPixel(INT x, INT y, Color* color) const;
  Status SetPixel(INT x, INT y, const Color& color);
  // A new opaque GDI bitmap of the picture over the background colour.
  Status GetHBITMAP(const Color& background, HBITMAP* out) const;
};

// Only declared, which is enough for the pointer parameter of GetBounds.
class Matrix;

// Gathers outlines in a cairo context until Reset, so strings and rectangles added one after
// another are measured and filled together.
class GraphicsPath {
 public:
  GraphicsPath();
  ~GraphicsPath();
  GraphicsPath(const GraphicsPath&) = delete;
  GraphicsPath& operator=(const GraphicsPath&) = delete;
  // There is no unit argument as in Font, so emSize is in the path's own coordinates. A point size
  // has to be converted first: 12 points at 96 dots per inch is 16.
  Status AddString(const wchar_t* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const PointF& origin, const StringFormat* format);
  Status AddString(const wchar_t* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const RectF& layoutRect, const StringFormat* format);
  Status AddRectangle(const RectF& rect);
  Status Reset();
  // The box around the filled outline; the matrix and pen must be null.
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  Status GetLastStatus() const { return status_; }

 private:
  friend struct detail::Access;
  void* context_ = nullptr;  // cairo context holding the path
  Status status_ = Ok;
};

// Draws through a cairo context held for the object's lifetime, with the quality settings kept
// beside it. It cannot be copied, since two objects would then hold the same context.
class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  // The caller owns the result and must delete it. A failed set-up does not show as a null
  // pointer, so test GetLastStatus.
  static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  Status GetLastStatus() const { return status_; }

  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return textHint_; }
  Status SetInterpolationMode(InterpolationMode mode);
  Status SetPixelOffsetMode(PixelOffsetMode mode);

  Status Clear(const Color& color);
  // The four coordinates must be all INT or all REAL; a mix of the two matches neither overload
  // better and does not compile.
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
  // The outline runs through both edges: x = 0 with width 10 and a one-pixel pen touches columns 0
  // to 10, eleven in all. FillRectangle with the same numbers covers ten, 0 to 9.
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
  Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
  // The members are INT, so this picks the whole-number overload; the RectF version picks the REAL
  // one.
  Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status DrawRectangle(const Pen* pen, const RectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, const Rect& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
  Status FillRectangle(const Brush* brush, const RectF& r) {
    return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
  }
  Status FillPath(const Brush* brush, const GraphicsPath* path);

  // At the picture's own size, or scaled into the rectangle.
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, const Rect& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
  Status DrawImage(Image* image, const RectF& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
  // A part of the picture (pixels) into the destination rectangle.
  Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit,
                   const void* attributes = nullptr);

  // A length of -1 takes the text up to its terminator.
  Status DrawString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                    const StringFormat* format, const Brush* brush);
  // A point gives no width to wrap at, unlike the layout rectangle above.
  Status DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
  Status DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                    const StringFormat* format, const Brush* brush);

 private:
  friend struct detail::Access;
  // Draws into `surface` within the `count` rectangles of `clips` (none: all of it).
  void Begin(void* surface, int originX, int originY, const RECT* clips, size_t count);
  void* cr_ = nullptr;  // cairo context
  // The default draws hard edges, so smooth shapes need a call to SetSmoothingMode on each new
  // Graphics. Text has its own setting in textHint_.
  SmoothingMode smoothing_ = SmoothingModeDefault;
  TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
  InterpolationMode interpolation_ = InterpolationModeDefault;
  PixelOffsetMode pixelOffset_ = PixelOffsetModeDefault;
  Status status_ = Ok;
};

}  // namespace Gdiplus
