#pragma once

// Typed-record JSON reading on top of RapidJSON's SAX reader.
//
// A record type describes itself once with a field table; `parse_json<T>()`
// then turns a complete text into a T or into an error text worded exactly as
// the reference reader (serde_json) words it, ending in
// " at line L column C". Rules, the same for every record:
//   - a record is a JSON object (keys in any order) or a JSON array of its
//     field values in table order (the positional form);
//   - unknown keys are skipped whatever their (well-formed) value, at any
//     nesting depth; listed keys may appear once ("duplicate field `k`");
//   - required fields that did not appear give "missing field `k`", checked
//     in table order; optional fields keep the value the record's default
//     constructor gave them (use member initialisers for non-empty defaults);
//   - text fields take JSON strings only (null or a number is a type error);
//     u32/u64 fields take non-negative integers that fit;
//   - only whitespace may follow the top-level value.
//
// Describing a record (this is all the update manifest needs):
//
//   template <> struct vavu::json::RecordTraits<OtaManifest> {
//       static constexpr std::string_view name = "OtaManifest";
//       static constexpr std::array fields {
//           json::required<&OtaManifest::id>("id"),
//           json::required<&OtaManifest::version>("version"),
//           json::required<&OtaManifest::download_url>("downloadUrl"),
//           json::optional<&OtaManifest::summary>("summary"),
//       };
//   };
//   Result<OtaManifest> parse_manifest(std::string_view text)
//   {
//       return json::parse_json<OtaManifest>(text);
//   }
//
// Member types may be std::string, std::uint32_t, std::uint64_t, another
// described record, or std::vector of any of these. `parse_json` also reads a
// bare list, e.g. parse_json<std::vector<std::string>>(text).

#include "base/Result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vavu::json {

enum class Presence { Required, Optional };

// What a JSON value is decoded into.
enum class Shape { Text, U32, U64, Record, List };

struct FieldSpec;

// Type-erased description of one target type.
struct TypeSchema {
    Shape shape;
    // Record name as it appears in messages, e.g. "Channel".
    std::string_view name;
    // Records: the field table, in positional order.
    std::span<const FieldSpec> fields;
    // Lists: the element type, and a function appending a default element to
    // the list at `list`, returning its address.
    const TypeSchema* element = nullptr;
    void* (*append)(void* list) = nullptr;
};

struct FieldSpec {
    std::string_view key;
    Presence presence;
    const TypeSchema* schema;
    // Address of this field inside the record at `record`.
    void* (*member)(void* record);
};

// Specialise for each record type: `name` and a `fields` array.
template <typename T> struct RecordTraits;

template <typename T> const TypeSchema& schema_of();

namespace detail {

template <typename T> struct IsVector : std::false_type {};
template <typename E> struct IsVector<std::vector<E>> : std::true_type {};

template <typename T> struct SchemaHolder;

template <> struct SchemaHolder<std::string> {
    static constexpr TypeSchema value{Shape::Text, {}, {}};
};
template <> struct SchemaHolder<std::uint32_t> {
    static constexpr TypeSchema value{Shape::U32, {}, {}};
};
template <> struct SchemaHolder<std::uint64_t> {
    static constexpr TypeSchema value{Shape::U64, {}, {}};
};
template <typename E> struct SchemaHolder<std::vector<E>> {
    static void* append(void* list) { return &static_cast<std::vector<E>*>(list)->emplace_back(); }
    static constexpr TypeSchema value{Shape::List, {}, {}, &SchemaHolder<E>::value, &append};
};
template <typename T> struct SchemaHolder {
    // The reader tracks the fields already seen in one 64-bit mask.
    static_assert(RecordTraits<T>::fields.size() <= 64, "records have at most 64 fields");
    static constexpr TypeSchema value{Shape::Record, RecordTraits<T>::name,
                                      std::span<const FieldSpec>(RecordTraits<T>::fields)};
};

template <typename M> struct MemberOf;
template <typename R, typename F> struct MemberOf<F R::*> {
    using Record = R;
    using Field = F;
};

template <auto M> void* member_address(void* record) {
    using Info = MemberOf<decltype(M)>;
    return &(static_cast<typename Info::Record*>(record)->*M);
}

template <auto M> constexpr FieldSpec field(std::string_view key, Presence presence) {
    using Info = MemberOf<decltype(M)>;
    return FieldSpec{key, presence, &SchemaHolder<typename Info::Field>::value, &member_address<M>};
}

// Reads `text` into `target`, an object of the type `schema` describes;
// `reset` gives `target` back its default value (the text may be read more
// than once). On failure `target` holds partial data and must be discarded.
Result<void> parse_into(std::string_view text, const TypeSchema& schema, void* target,
                        void (*reset)(void*));

} // namespace detail

template <typename T> const TypeSchema& schema_of() {
    return detail::SchemaHolder<T>::value;
}

// A field that must appear.
template <auto M> constexpr FieldSpec required(std::string_view key) {
    return detail::field<M>(key, Presence::Required);
}

// A field that keeps the record's default value when absent.
template <auto M> constexpr FieldSpec optional(std::string_view key) {
    return detail::field<M>(key, Presence::Optional);
}

// Parses a complete text into a T, all or nothing.
template <typename T> Result<T> parse_json(std::string_view text) {
    T value{};
    auto reset = [](void* target) { *static_cast<T*>(target) = T{}; };
    if (auto status = detail::parse_into(text, schema_of<T>(), &value, reset); !status)
        return failure(std::move(status.error()));
    return value;
}

// Appends `text` as a JSON string literal: quotes, the two-character escapes
// for \" \\ \b \f \n \r \t, \u00xx (lower-case hex) for other control
// characters, every other byte as it is.
void append_string_literal(std::string& out, std::string_view text);

} // namespace vavu::json
