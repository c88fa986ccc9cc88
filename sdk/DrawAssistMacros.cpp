// The %-codes of string objects: the date, name and shooting data of the frame's picture.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"
#include "sdk/DrawAssist.h"
#include "sdk/MetadataText.h"
#include "sdk/ReadImageMetadata.h"

namespace {

// Indexed by the 0-based month and the Sunday-first weekday of ZUFPictureDate, as are the tables
// below, so the order of the entries must not change.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string Number(const char* form, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, form, v);
  return buf;
}

// Appends whole characters while their CP932 bytes fit; false when something was left out.
bool Append(std::string_view text, std::size_t limit, std::string* out, std::size_t* width) {
  std::size_t i = 0;
  while (i < text.size()) {
    int length = 1;
    const int w = sdktext::CharWidth(text, i, &length);
    // Width counts CP932 bytes while text advances by its own byte length. With 62 of 63 bytes
    // used, a two-byte character is left out whole, never split.
    if (*width + static_cast<std::size_t>(w) > limit) return false;
    out->append(text.substr(i, static_cast<std::size_t>(length)));
    *width += static_cast<std::size_t>(w);
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// "YYYY:MM:DD HH:MM:SS" with blanks in the numbers read as zeros.
int Field(std::string_view t, std::size_t at, std::size_t n) {
  int v = 0;
  // Nothing checks bounds or digits here, so the caller must pass a non-empty text that passed
  // IsDateForm. A month stored as " 3" gives 0 * 10 + 3 = 3.
  for (std::size_t i = 0; i < n; ++i) v = v * 10 + (t[at + i] == ' ' ? 0 : t[at + i] - '0');
  return v;
}

}  // namespace

int DrawAssist::WeekdayOf(int year, int month, int day) {
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day shifts only the dates from
  // March on. 1 January 2024: y = 2023, 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514 % 7 = 1,
  // Monday.
  const int y = month < 3 ? year - 1 : year;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + day) % 7;
}

void DrawAssist::GetPictureMetadata(const ZUFFrameImage* source, ZUFPictureMetadata* data) {
  *data = ZUFPictureMetadata();
  if (!source || source->path.IsEmpty()) return;
  ImageMetadata meta;
  PrintCorrectionData correction;
  int state = 0;
  const int result = ReadImageMetadata(source->path.path, &meta, &state, &correction);
  // Any result outside this range leaves data at its defaults, set above.
  if (result < kMetadataPlain || result > kMetadataExif220) return;
  data->exposureTime = meta.exposureTime;
  data->fNumber = meta.fNumber;
  data->iso = meta.iso;
  data->flash = meta.flash;
  data->model = meta.model;
  // The first text of the right form wins: original, digitized, then file date. Number ranges are
  // tested later in GetPictureDate, which falls back to the file's time, not to the next tag.
  for (const char* date : {meta.dateOriginal, meta.dateDigitized, meta.dateFile}) {
    if (metadatatext::IsDateForm(date)) {
      data->date = date;
      break;
    }
  }
}

void DrawAssist::GetPictureDate(const ZUFFrameImage* source, ZUFPictureDate* date) {
  *date = ZUFPictureDate();
  if (!source || source->path.IsEmpty()) return;
  date->fullPath = source->path.path;
  char name[PathBuffer::kCapacity] = {};
  if (GetFileNamePart(source->path.path, name, sizeof name) == SDKERR_OK) date->fileName = name;

  // Shown to the user with the rest of the picture's data, so in the user's own time.
  fs::FileInfo info;
  std::tm tm{};
  // The file's time is filled in first; a valid shooting date below overwrites it, and every early
  // return from there on keeps it.
  if (fs::GetFileInfo(source->path.path, &info) && !info.isDirectory) {
    const std::time_t t = static_cast<std::time_t>(info.modifiedTime);
    if (localtime_r(&t, &tm)) {
      date->hasDate = 1;
      date->year = tm.tm_year + 1900;
      date->month = tm.tm_mon;
      date->dayOfWeek = tm.tm_wday;
      date->day = tm.tm_mday;
      date->hour = tm.tm_hour;
      date->minute = tm.tm_min;
      date->second = tm.tm_sec;
    }
  }

  // Shares the cache with ExpandMacros, so a format mixing date and shooting codes reads the
  // photo's metadata once.
  if (!m_metadataCached) {
    GetPictureMetadata(source, &m_metadataCache);
    m_metadataCached = 1;
  }
  const std::string& shot = m_metadataCache.date;
  if (shot.empty()) return;
  const int year = Field(shot, 0, 4), month = Field(shot, 5, 2), day = Field(shot, 8, 2);
  const int hour = Field(shot, 11, 2), minute = Field(shot, 14, 2), second = Field(shot, 17, 2);
  // All fields are tested before the first is stored, so a date never mixes shooting data with the
  // file's time.
  if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return;
  const int weekday = WeekdayOf(year, month, day);
  if (weekday < 0) return;
  date->hasDate = 1;
  date->year = year;
  // The text counts months from 1, the struct from 0: "03" is stored as 2.
  date->month = month - 1;
  date->dayOfWeek = weekday;
  date->day = day;
  date->hour = hour;
  date->minute = minute;
  date->second = second;
}

// Walks the format once, turning each code into a text and letting Append count it against the
// limit; the first text that does not fit ends the walk.
int DrawAssist::ExpandMacros(char* out, int size, const char* format, const ZUFFrameImage* source, int frameNumber) {
  if (!out || size <= 0) return SDKERR_BUFFER_TOO_SMALL;
  out[0] = '\0';
  if (!format) return SDKERR_OK;
  // The caches don't record which picture they belong to, so values from an earlier one must be
  // dropped first.
  m_dateCached = 0;
  m_metadataCached = 0;
  const std::size_t limit = static_cast<std::size_t>(size - 1);
  // Read on first use: a format without date or name codes never asks for the file's date.
  auto date = [&]() -> const ZUFPictureDate& {
    if (!m_dateCached) {
      GetPictureDate(source, &m_dateCache);
      m_dateCached = 1;
    }
    return m_dateCache;
  };
  auto shot = [&]() -> const ZUFPictureMetadata& {
    if (!m_metadataCached) {
      GetPictureMetadata(source, &m_metadataCache);
      m_metadataCached = 1;
    }
    return m_metadataCache;
  };

  std::string text;
  std::size_t width = 0;
  bool fits = true;
  const std::string_view f(format);
  for (std::size_t i = 0; i < f.size() && fits; ++i) {
    if (f[i] != '%') {
      int length = 1;
      sdktext::CharWidth(f, i, &length);
      fits = Append(f.substr(i, static_cast<std::size_t>(length)), limit, &text, &width);
      // The loop's own ++i adds the last byte, hence the - 1.
      i += static_cast<std::size_t>(length) - 1;
      continue;
    }
    // A lone % at the end of the format yields nothing.
    if (++i >= f.size()) break;
    std::string r;
    const char code = f[i];
    int codeLength = 1;
    sdktext::CharWidth(f, i, &codeLength);
    // Skips the whole character after the %, so the remaining bytes of a multi-byte one don't land
    // in the text as ordinary characters.
    i += static_cast<std::size_t>(codeLength) - 1;
    switch (code) {
      case '%': r = "%"; break;
      case '"': r = "\""; break;
      case 'Y': r = Number("%04.4d", date().year); break;
      case 'y': r = Number("%02.2d", date().year % 100); break;
      // Without a date the month field is 0, which would read as January; the test gives "00"
      // instead.
      case 'L': r = Number("%02.2d", date().hasDate ? date().month + 1 : 0); break;
      case 'l': r = Number("%d", date().hasDate ? date().month + 1 : 0); break;
      case 'G': if (date().hasDate) r = kMonths[date().month]; break;
      case 'g': if (date().hasDate) r = kShortMonths[date().month]; break;
      case 'D': r = Number("%02.2d", date().day); break;
      case 'd': r = Number("%d", date().day); break;
      case 'W': if (date().hasDate) r = kDays[date().dayOfWeek]; break;
      case 'w': if (date().hasDate) r = kShortDays[date().dayOfWeek]; break;
      case 'H': r = Number("%02.2d", date().hour); break;
      // Twelve-hour clock: 0 and 12 give "12", 13 gives "01".
      case 'h': r = Number("%02.2d", date().hour % 12 == 0 ? 12 : date().hour % 12); break;
      case 'T': r = date().hour / 12 ? "PM" : "AM"; break;
      case 't': r = date().hour / 12 ? "pm" : "am"; break;
      case 'M': r = Number("%02.2d", date().minute); break;
      case 'm': r = Number("%d", date().minute); break;
      case 'S': r = Number("%02.2d", date().second); break;
      case 's': r = Number("%d", date().second); break;
      // At least three digits: 7 gives "007", 1234 stays "1234".
      case 'N': r = Number("%03.3d", frameNumber); break;
      case 'n': r = Number("%d", frameNumber); break;
      case 'F': r = date().fullPath; break;
      case 'f': r = date().fileName; break;
      case 'A': r = shot().flash == 1 ? "OFF" : shot().flash == 2 ? "ON" : ""; break;
      case 'C': r = shot().model; break;
      case 'E': r = shot().exposureTime; break;
      case 'I': r = shot().iso; break;
      case 'U': r = shot().fNumber; break;
      default: break;  // an unknown code disappears with its letter
    }
    fits = Append(r, limit, &text, &width);
  }
  // The byte count here can exceed size - 1, because the limit counts CP932 bytes; that is why out
  // needs the room sdktext::Capacity gives.
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  // The caches hold for one expansion only.
  m_dateCached = 0;
  m_metadataCached = 0;
  // Even when cut, out holds a terminated text of the whole characters that fitted.
  return fits ? SDKERR_OK : SDKERR_BUFFER_TOO_SMALL;
}
