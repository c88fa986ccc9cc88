#pragma once
// One field list per record a reader returns or a writer takes, used both by the targets'
// comparisons and by the build: a member added to the record and not to its list stops the
// compile, so no comparison can leave a value out unseen.
//
// A plain record (no base classes, every member public) is listed with ZUF_RECORD_FIELDS: the
// members by name, bound once more by a structured binding, which the compiler refuses unless it
// names every member. Each listed name is then read as record.name, so the list cannot name a
// member that is not there either.
//
// A class built on another (the layout items) cannot be bound that way; its own members are
// listed in declaration order with ZUF_CLASS_FIELDS, through a class derived from it (the
// members are protected), and the build checks the class's layout against the list: the first
// member right after the base's data, each next one right after the one before (alignment
// aside), and the class's data ending with the last. A member added anywhere moves one of those
// places, except one small enough to sit in the alignment gap between two listed members;
// ClassFieldGaps names the gaps where that could happen.
//
// Records are compared as flat lists of (field path, value text) pairs, so a difference is
// reported by the field's name.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "package/PathBuffer.h"
#include "platform/Types.h"

// ---- the list macros' plumbing ---------------------------------------------------------------

#define ZUF_FL_EXPAND(x) x
#define ZUF_FL_COUNT(...) \
  ZUF_FL_EXPAND(ZUF_FL_NTH(__VA_ARGS__, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, \
                           30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, \
                           7, 6, 5, 4, 3, 2, 1))
#define ZUF_FL_NTH(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, \
                   _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, \
                   _41, _42, _43, _44, _45, _46, _47, _48, N, ...)                                             \
  N
#define ZUF_FL_CAT(a, b) ZUF_FL_CAT2(a, b)
#define ZUF_FL_CAT2(a, b) a##b
// F(x) for every argument, joined by commas.
#define ZUF_FL_MAP(F, ...) ZUF_FL_EXPAND(ZUF_FL_CAT(ZUF_FL_MAP_, ZUF_FL_COUNT(__VA_ARGS__))(F, __VA_ARGS__))
#define ZUF_FL_MAP_1(F, x) F(x)
#define ZUF_FL_MAP_2(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_1(F, __VA_ARGS__))
#define ZUF_FL_MAP_3(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_2(F, __VA_ARGS__))
#define ZUF_FL_MAP_4(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_3(F, __VA_ARGS__))
#define ZUF_FL_MAP_5(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_4(F, __VA_ARGS__))
#define ZUF_FL_MAP_6(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_5(F, __VA_ARGS__))
#define ZUF_FL_MAP_7(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_6(F, __VA_ARGS__))
#define ZUF_FL_MAP_8(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_7(F, __VA_ARGS__))
#define ZUF_FL_MAP_9(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_8(F, __VA_ARGS__))
#define ZUF_FL_MAP_10(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_9(F, __VA_ARGS__))
#define ZUF_FL_MAP_11(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_10(F, __VA_ARGS__))
#define ZUF_FL_MAP_12(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_11(F, __VA_ARGS__))
#define ZUF_FL_MAP_13(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_12(F, __VA_ARGS__))
#define ZUF_FL_MAP_14(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_13(F, __VA_ARGS__))
#define ZUF_FL_MAP_15(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_14(F, __VA_ARGS__))
#define ZUF_FL_MAP_16(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_15(F, __VA_ARGS__))
#define ZUF_FL_MAP_17(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_16(F, __VA_ARGS__))
#define ZUF_FL_MAP_18(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_17(F, __VA_ARGS__))
#define ZUF_FL_MAP_19(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_18(F, __VA_ARGS__))
#define ZUF_FL_MAP_20(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_19(F, __VA_ARGS__))
#define ZUF_FL_MAP_21(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_20(F, __VA_ARGS__))
#define ZUF_FL_MAP_22(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_21(F, __VA_ARGS__))
#define ZUF_FL_MAP_23(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_22(F, __VA_ARGS__))
#define ZUF_FL_MAP_24(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_23(F, __VA_ARGS__))
#define ZUF_FL_MAP_25(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_24(F, __VA_ARGS__))
#define ZUF_FL_MAP_26(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_25(F, __VA_ARGS__))
#define ZUF_FL_MAP_27(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_26(F, __VA_ARGS__))
#define ZUF_FL_MAP_28(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_27(F, __VA_ARGS__))
#define ZUF_FL_MAP_29(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_28(F, __VA_ARGS__))
#define ZUF_FL_MAP_30(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_29(F, __VA_ARGS__))
#define ZUF_FL_MAP_31(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_30(F, __VA_ARGS__))
#define ZUF_FL_MAP_32(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_31(F, __VA_ARGS__))
#define ZUF_FL_MAP_33(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_32(F, __VA_ARGS__))
#define ZUF_FL_MAP_34(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_33(F, __VA_ARGS__))
#define ZUF_FL_MAP_35(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_34(F, __VA_ARGS__))
#define ZUF_FL_MAP_36(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_35(F, __VA_ARGS__))
#define ZUF_FL_MAP_37(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_36(F, __VA_ARGS__))
#define ZUF_FL_MAP_38(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_37(F, __VA_ARGS__))
#define ZUF_FL_MAP_39(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_38(F, __VA_ARGS__))
#define ZUF_FL_MAP_40(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_39(F, __VA_ARGS__))
#define ZUF_FL_MAP_41(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_40(F, __VA_ARGS__))
#define ZUF_FL_MAP_42(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_41(F, __VA_ARGS__))
#define ZUF_FL_MAP_43(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_42(F, __VA_ARGS__))
#define ZUF_FL_MAP_44(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_43(F, __VA_ARGS__))
#define ZUF_FL_MAP_45(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_44(F, __VA_ARGS__))
#define ZUF_FL_MAP_46(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_45(F, __VA_ARGS__))
#define ZUF_FL_MAP_47(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_46(F, __VA_ARGS__))
#define ZUF_FL_MAP_48(F, x, ...) F(x), ZUF_FL_EXPAND(ZUF_FL_MAP_47(F, __VA_ARGS__))
#define ZUF_FL_NAME(x) #x
#define ZUF_FL_MEMBER(x) record.x

// The field list of a plain record: every member, by name. Written at namespace scope.
#define ZUF_RECORD_FIELDS(Type, ...)                                                         \
  template <>                                                                                \
  struct fieldlist::Of<Type> {                                                               \
    static constexpr std::array<const char*, ZUF_FL_COUNT(__VA_ARGS__)> kNames = {         \
        ZUF_FL_MAP(ZUF_FL_NAME, __VA_ARGS__)};                                               \
    static auto Tie(const Type& record) {                                                    \
      /* Refused by the compiler unless the list names as many members as Type has. */      \
      [[maybe_unused]] const auto& [__VA_ARGS__] = record;                                   \
      return std::tie(ZUF_FL_MAP(ZUF_FL_MEMBER, __VA_ARGS__));                               \
    }                                                                                        \
    static auto Tie(Type& record) { return std::tie(ZUF_FL_MAP(ZUF_FL_MEMBER, __VA_ARGS__)); } \
  }

namespace fieldlist {

// Specialised for each listed record.
template <typename T>
struct Of;

template <typename T>
concept Listed = requires(const T& r) { Of<T>::Tie(r); };

// ---- values as text ---------------------------------------------------------------------------

using Flat = std::vector<std::pair<std::string, std::string>>;

template <typename T>
void Flatten(const std::string& path, const T& value, Flat* out);

inline std::string Quoted(std::string_view text) {
  std::string s = "'";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\'') {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", u);
      s += esc;
    } else {
      s += c;
    }
  }
  return s + "'";
}

// A double by its exact value, so that two that differ in the last bit differ here.
inline std::string Exact(double d) {
  if (std::isnan(d)) return "nan";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", d);
  return text;
}

template <typename T>
void Flatten(const std::string& path, const T& value, Flat* out) {
  if constexpr (Listed<T>) {
    const auto tied = Of<T>::Tie(value);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (Flatten(path.empty() ? std::string(Of<T>::kNames[I]) : path + "." + Of<T>::kNames[I], std::get<I>(tied),
               out),
       ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(tied)>>());
  } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
    // A text field: its text up to the terminator (a field without one is given whole, and
    // marked, so that it differs from any terminated text).
    const std::size_t n = strnlen(value, std::extent_v<T>);
    out->emplace_back(path, Quoted(std::string_view(value, n)) + (n == std::extent_v<T> ? " unterminated" : ""));
  } else if constexpr (std::is_array_v<T>) {
    for (std::size_t i = 0; i < std::extent_v<T>; ++i) Flatten(path + "[" + std::to_string(i) + "]", value[i], out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out->emplace_back(path, Quoted(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    out->emplace_back(path, value ? "1" : "0");
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if constexpr (std::is_signed_v<T> || std::is_enum_v<T>) {
      out->emplace_back(path, std::to_string(static_cast<long long>(value)));
    } else {
      out->emplace_back(path, std::to_string(static_cast<unsigned long long>(value)));
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    out->emplace_back(path, Exact(static_cast<double>(value)));
  } else if constexpr (requires { value.begin(); value.end(); value.size(); }) {
    out->emplace_back(path + ".size", std::to_string(value.size()));
    std::size_t i = 0;
    for (const auto& element : value) Flatten(path + "[" + std::to_string(i++) + "]", element, out);
  } else {
    static_assert(Listed<T>, "a record field of a type with no field list and no text form");
  }
}

template <typename T>
Flat Flattened(const T& record) {
  Flat flat;
  Flatten(std::string(), record, &flat);
  return flat;
}

// The first difference between two flat lists, field by field; empty when they are the same.
inline std::string Difference(const Flat& got, const Flat& want) {
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    if (i < got.size() && i < want.size() && got[i] == want[i]) continue;
    if (i < got.size() && i < want.size() && got[i].first == want[i].first) {
      return got[i].first + " is " + got[i].second + ", " + want[i].second + " expected";
    }
    return "field " + (i < got.size() ? got[i].first : std::string("(none)")) + " where " +
           (i < want.size() ? want[i].first : std::string("(none)")) + " was expected";
  }
  return std::string();
}

// The list without the fields named in skip (a name also takes the fields within it).
template <typename Names>
Flat Without(Flat flat, const Names& skip) {
  std::erase_if(flat, [&](const auto& field) {
    for (const std::string& name : skip) {
      if (field.first == name || field.first.rfind(name + ".", 0) == 0 || field.first.rfind(name + "[", 0) == 0) {
        return true;
      }
    }
    return false;
  });
  return flat;
}

// Stops the run when the reader's record got is not the independent reading's want, naming the
// first field that differs. skip names the fields the reading leaves to the reader, each with
// its reason where the reading is made.
template <typename T, typename Names = std::vector<std::string>>
void Compare(const char* target, const char* what, const T& got, const T& want, const Names& skip = {}) {
  const std::string difference = Difference(Without(Flattened(got), skip), Without(Flattened(want), skip));
  if (difference.empty()) return;
  std::fprintf(stderr, "%s: %s: %s\n", target, what, difference.c_str());
  __builtin_trap();
}

// ---- classes built on a base --------------------------------------------------------------------

// What a member of a listed class is to the comparisons: part of the archive record, part of the
// page as it is shown and as an undo gives it back, a link to another item of the page (shown by
// that item's place), or none of them (a cache drawn from the others, kept for one run). A
// record field may be one a read takes and a write always writes as zero.
enum Role : int { kNone = 0, kInRecord = 1, kInPage = 2, kLink = 4, kWrittenAsZero = 8 };

// One own member of a class: how it is read, where it lies, how large and aligned it is.
template <int R, typename Class, typename Member>
struct ClassField {
  static constexpr int kRole = R;
  using Type = Member;
  Member Class::*member;
  const char* name;
  std::size_t offset;
  std::size_t size;
  std::size_t align;
};

template <int R, typename Class, typename Member>
constexpr ClassField<R, Class, Member> Field(Member Class::*member, const char* name, std::size_t offset) {
  return {member, name, offset, sizeof(Member), alignof(Member)};
}

// Where a class's data ends: a member of a class built on it goes there (the ABI reuses the tail
// padding of a base that is not plain old data, as every listed class is).
template <typename T>
struct TailProbe : T {
  char tail;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <typename T>
constexpr std::size_t DataEnd() {
  return __builtin_offsetof(TailProbe<T>, tail);
}
#pragma GCC diagnostic pop

constexpr std::size_t AlignUp(std::size_t at, std::size_t align) { return (at + align - 1) / align * align; }

// True when the listed own members of a class whose base's data ends at baseEnd and whose own
// data ends at classEnd are all of its own members, in declaration order (see the top).
template <typename Fields>
constexpr bool CoversOwnMembers(const Fields& fields, std::size_t baseEnd, std::size_t classEnd) {
  std::size_t at = baseEnd;
  bool ok = true;
  std::apply([&](const auto&... f) { ((ok = ok && f.offset == AlignUp(at, f.align), at = f.offset + f.size), ...); },
             fields);
  return ok && at == classEnd;
}

// The bytes of alignment gaps between listed members: where a member of that size or smaller
// could be added unseen by the layout check.
template <typename Fields>
constexpr std::size_t ClassFieldGaps(const Fields& fields, std::size_t baseEnd) {
  std::size_t at = baseEnd, gaps = 0;
  std::apply([&](const auto&... f) { ((gaps += f.offset - at, at = f.offset + f.size), ...); }, fields);
  return gaps;
}

}  // namespace fieldlist

// One own member of the class the enclosing probe (a struct derived from it, named Probe inside
// itself) lists, with its fieldlist::Role bits. The offset of a class that is not of standard
// layout is warned of: a probe is written between push and pop of "-Winvalid-offsetof".
#define ZUF_FIELD(member, role) \
  ::fieldlist::Field<(role)>(&Probe::member, #member, __builtin_offsetof(Probe, member))

// The small records many readers' records are made of.
ZUF_RECORD_FIELDS(RECT, left, top, right, bottom);
ZUF_RECORD_FIELDS(POINT, x, y);
ZUF_RECORD_FIELDS(SIZE, cx, cy);
ZUF_RECORD_FIELDS(PathBuffer, path);
