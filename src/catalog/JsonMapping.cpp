#include "catalog/JsonMapping.h"

#include "base/Text.h"
#include "catalog/JsonDiagnosis.h"
#include "catalog/JsonText.h"

#include <algorithm>
#include <optional>
#include <rapidjson/reader.h>
#include <span>
#include <utility>

namespace vavu::json::detail {

namespace {

// Byte stream over the text; the end reads as NUL, where RapidJSON stops.
// Without the local-copy optimisation RapidJSON reads through this object
// directly, so Tell() inside a callback is the offset right after the token
// just reported. A NUL byte inside the text also reads as the end of input to
// RapidJSON; the diagnosis looks at the real bytes instead.
class TextStream {
  public:
    using Ch = char;
    explicit TextStream(std::string_view text)
        : m_begin(text.data()), m_cur(m_begin), m_end(m_begin + text.size()) {}
    Ch Peek() const { return m_cur != m_end ? *m_cur : '\0'; }
    Ch Take() { return m_cur != m_end ? *m_cur++ : '\0'; }
    size_t Tell() const { return static_cast<size_t>(m_cur - m_begin); }
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

  private:
    const char* m_begin;
    const char* m_cur;
    const char* m_end;
};

// Iterative: a hostile nesting depth costs heap, not stack. Stop when done:
// what follows the value is checked here, worded as serde words it. Numbers
// as text: serde's integer/float split and its messages need the digits.
// UTF-8 is checked on each string that is actually read (keys and typed
// values), not by RapidJSON: serde does not check the strings it skips.
constexpr unsigned parse_flags = rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseStopWhenDoneFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

// One typed container being filled.
struct Frame {
    const TypeSchema* schema;
    void* target;
    bool positional = false;            // a record given as an array
    size_t next_field = 0;              // positional: index of the next element
    std::uint64_t seen = 0;             // object form: fields already read
    const FieldSpec* pending = nullptr; // object form: field whose value is next
};

enum class SlotKind { Typed, Skip, Overflow };

struct Slot {
    SlotKind kind;
    const TypeSchema* schema = nullptr;
    void* target = nullptr;
};

std::string_view expected_text(const TypeSchema& schema, std::string& scratch) {
    switch (schema.shape) {
    case Shape::Text:
        return "a string";
    case Shape::U32:
        return "u32";
    case Shape::U64:
        return "u64";
    case Shape::List:
        return "a sequence";
    case Shape::Record:
        break;
    }
    scratch = "struct " + std::string(schema.name);
    return scratch;
}

// The SAX handler: routes each event to the typed frame it belongs to, skips
// unknown values, and records the first error with its serde position.
class Mapper : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Mapper> {
  public:
    // `defused`: positions, in increasing order, of the lone high surrogate
    // escapes that were replaced in the text RapidJSON reads.
    Mapper(std::string_view text, const TextStream& stream, const TypeSchema& schema, void* target,
           std::span<const size_t> defused)
        : m_text(text), m_stream(stream), m_root_schema(schema), m_root_target(target),
          m_defused(defused) {
        m_frames.reserve(8);
    }

    bool Null() { return scalar(Unexpected{"null"}); }
    bool Bool(bool value) {
        return scalar(Unexpected{value ? "boolean `true`" : "boolean `false`"});
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool);
    bool String(const char* text, rapidjson::SizeType length, bool);
    bool StartObject() { return open(Container::Object); }
    bool Key(const char* text, rapidjson::SizeType length, bool);
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Container::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    const std::optional<ErrorAt>& error() const { return m_error; }
    ScanState scan_state() const;
    // The first replaced escape in the string token being read, up to `end`,
    // when the string is one we read: RapidJSON would have stopped there.
    std::optional<size_t> defused_escape_before(size_t end) const;

  private:
    struct Unexpected {
        std::string_view text;
    };
    enum class Container { Object, Array };

    bool scalar(Unexpected what);
    bool open(Container container);
    bool close();
    bool close_record(const Frame& frame, size_t end);
    Slot take_slot();
    // Where a scalar value goes; nothing when it is skipped or overflows a
    // positional record (then m_error tells which).
    std::optional<Slot> typed_slot();
    // Start of the token being reported (only needed for error positions).
    size_t token_start() const { return value_start(m_text, m_last_end, m_last); }
    bool fail_decoded_string() {
        auto bad = diagnose_decoded_string(m_text, token_start(), m_stream.Tell());
        return fail(std::move(bad.message), bad.index);
    }
    bool fail(std::string message, size_t index);
    bool fail_defused_escape(size_t at) {
        auto bad = diagnose_syntax_error(
            m_text, rapidjson::kParseErrorStringUnicodeSurrogateInvalid, at, scan_state());
        return fail(std::move(bad.message), bad.index);
    }
    // Where serde places the error for a key that was already read.
    size_t after_duplicate_key() const;
    bool fail_type(std::string_view unexpected, const TypeSchema& schema, size_t index);
    bool store_number(const Slot& slot, const Number& number);
    void finish_token(LastToken kind) { finish_token(kind, m_stream.Tell()); }
    void finish_token(LastToken kind, size_t end) {
        m_last_end = end;
        m_last = kind;
    }

    std::string_view m_text;
    const TextStream& m_stream;
    const TypeSchema& m_root_schema;
    void* m_root_target;
    std::span<const size_t> m_defused;
    std::vector<Frame> m_frames;
    // Kinds of the open containers of the unknown value being skipped.
    std::vector<Container> m_skipped;
    bool m_unknown_value = false; // the next value belongs to an unknown key
    size_t m_last_end = 0;
    LastToken m_last = LastToken::None;
    std::optional<ErrorAt> m_error;
};

bool Mapper::fail(std::string message, size_t index) {
    m_error = ErrorAt{std::move(message), index};
    return false;
}

bool Mapper::fail_type(std::string_view unexpected, const TypeSchema& schema, size_t index) {
    std::string scratch;
    auto expected = expected_text(schema, scratch);
    return fail("invalid type: " + std::string(unexpected) + ", expected " + std::string(expected),
                index);
}

Slot Mapper::take_slot() {
    if (m_frames.empty()) {
        return {SlotKind::Typed, &m_root_schema, m_root_target};
    }
    Frame& frame = m_frames.back();
    if (frame.schema->shape == Shape::List)
        return {SlotKind::Typed, frame.schema->element, frame.schema->append(frame.target)};
    if (frame.positional) {
        if (frame.next_field == frame.schema->fields.size())
            return {SlotKind::Overflow};
        const FieldSpec& field = frame.schema->fields[frame.next_field++];
        return {SlotKind::Typed, field.schema, field.member(frame.target)};
    }
    const FieldSpec* field = std::exchange(frame.pending, nullptr);
    m_unknown_value = false;
    if (!field)
        return {SlotKind::Skip};
    return {SlotKind::Typed, field->schema, field->member(frame.target)};
}

std::optional<Slot> Mapper::typed_slot() {
    if (!m_skipped.empty()) {
        finish_token(LastToken::Value);
        return std::nullopt;
    }
    Slot slot = take_slot();
    if (slot.kind == SlotKind::Overflow) {
        fail("trailing characters", peek_index(m_text, token_start()));
        return std::nullopt;
    }
    if (slot.kind == SlotKind::Skip) {
        finish_token(LastToken::Value);
        return std::nullopt;
    }
    return slot;
}

bool Mapper::scalar(Unexpected what) {
    const auto slot = typed_slot();
    if (!slot)
        return !m_error;
    // Every typed target rejects null and booleans.
    return fail_type(what.text, *slot->schema, m_stream.Tell());
}

bool Mapper::RawNumber(const char*, rapidjson::SizeType, bool) {
    const size_t end = m_stream.Tell();
    const size_t start = value_start(m_text, m_last_end, m_last);
    const std::string_view digits = m_text.substr(start, end - start);
    // serde reads "01" as one malformed number; RapidJSON stops after the 0.
    if ((digits == "0" || digits == "-0") && end < m_text.size() && is_digit(m_text[end]))
        return fail("invalid number", peek_index(m_text, end));
    const auto slot = typed_slot();
    if (!slot)
        return !m_error;
    const Number number = classify_number(digits);
    if (number.kind == NumberKind::OutOfRange)
        return fail("number out of range", start + std::min(end - start, number.read));
    if (!store_number(*slot, number))
        return false;
    finish_token(LastToken::Value);
    return true;
}

bool Mapper::store_number(const Slot& slot, const Number& number) {
    const size_t end = m_stream.Tell();
    const std::uint64_t limit = slot.schema->shape == Shape::U32 ? 0xFFFF'FFFFull : ~0ull;
    const bool is_unsigned = slot.schema->shape == Shape::U32 || slot.schema->shape == Shape::U64;
    if (!is_unsigned || number.kind == NumberKind::Float)
        return fail_type(describe_number(number), *slot.schema, end);
    if (number.kind == NumberKind::Negative || number.magnitude > limit) {
        std::string scratch;
        return fail("invalid value: " + describe_number(number) + ", expected " +
                        std::string(expected_text(*slot.schema, scratch)),
                    end);
    }
    if (slot.schema->shape == Shape::U32)
        *static_cast<std::uint32_t*>(slot.target) = static_cast<std::uint32_t>(number.magnitude);
    else
        *static_cast<std::uint64_t*>(slot.target) = number.magnitude;
    return true;
}

bool Mapper::String(const char* text, rapidjson::SizeType length, bool) {
    if (const auto escape = defused_escape_before(m_stream.Tell()))
        return fail_defused_escape(*escape);
    const auto slot = typed_slot();
    if (!slot)
        return !m_error;
    const std::string_view value(text, length);
    if (!is_valid_utf8(value))
        return fail_decoded_string();
    if (slot->schema->shape != Shape::Text)
        return fail_type("string " + debug_quoted(value), *slot->schema, m_stream.Tell());
    static_cast<std::string*>(slot->target)->assign(value);
    finish_token(LastToken::Value);
    return true;
}

bool Mapper::Key(const char* text, rapidjson::SizeType length, bool) {
    if (!m_skipped.empty()) {
        finish_token(LastToken::Key);
        return true;
    }
    if (const auto escape = defused_escape_before(m_stream.Tell()))
        return fail_defused_escape(*escape);
    const std::string_view key(text, length);
    if (!is_valid_utf8(key))
        return fail_decoded_string();
    Frame& frame = m_frames.back();
    const auto fields = frame.schema->fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key != key)
            continue;
        if (frame.seen & (1ull << i))
            return fail("duplicate field `" + std::string(key) + "`", after_duplicate_key());
        frame.seen |= 1ull << i;
        frame.pending = &fields[i];
        finish_token(LastToken::Key);
        return true;
    }
    frame.pending = nullptr;
    m_unknown_value = true;
    finish_token(LastToken::Key);
    return true;
}

size_t Mapper::after_duplicate_key() const {
    // serde reports the duplicate after closing the record, which skips
    // whitespace and takes a "}" (but nothing else) that follows the key.
    const size_t at = skip_whitespace(m_text, m_stream.Tell());
    return at < m_text.size() && m_text[at] == '}' ? at + 1 : at;
}

bool Mapper::open(Container container) {
    // The iterative reader reports brackets before taking them, so their
    // positions come from the text.
    const size_t bracket = value_start(m_text, m_last_end, m_last);
    if (!m_skipped.empty()) {
        m_skipped.push_back(container);
        finish_token(LastToken::Open, bracket + 1);
        return true;
    }
    Slot slot = take_slot();
    if (slot.kind == SlotKind::Overflow)
        return fail("trailing characters", peek_index(m_text, bracket));
    if (slot.kind == SlotKind::Skip) {
        m_skipped.push_back(container);
        finish_token(LastToken::Open, bracket + 1);
        return true;
    }
    const Shape shape = slot.schema->shape;
    const bool fits =
        shape == Shape::Record || (shape == Shape::List && container == Container::Array);
    if (!fits)
        return fail_type(container == Container::Object ? "map" : "sequence", *slot.schema,
                         bracket);
    m_frames.push_back(Frame{slot.schema, slot.target, container == Container::Array});
    finish_token(LastToken::Open, bracket + 1);
    return true;
}

bool Mapper::close() {
    const size_t end = skip_whitespace(m_text, m_last_end) + 1;
    if (!m_skipped.empty()) {
        m_skipped.pop_back();
        finish_token(LastToken::Value, end);
        return true;
    }
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    if (frame.schema->shape == Shape::Record && !close_record(frame, end))
        return false;
    finish_token(LastToken::Value, end);
    return true;
}

bool Mapper::close_record(const Frame& frame, size_t end) {
    const auto fields = frame.schema->fields;
    for (size_t i = frame.positional ? frame.next_field : 0; i < fields.size(); ++i) {
        if (fields[i].presence != Presence::Required)
            continue;
        if (frame.positional)
            return fail("invalid length " + std::to_string(i) + ", expected struct " +
                            std::string(frame.schema->name) + " with " +
                            std::to_string(fields.size()) + " elements",
                        end);
        if (!(frame.seen & (1ull << i)))
            return fail("missing field `" + std::string(fields[i].key) + "`", end);
    }
    return true;
}

std::optional<size_t> Mapper::defused_escape_before(size_t end) const {
    if (m_defused.empty() || !m_skipped.empty() || m_unknown_value)
        return std::nullopt;
    const auto first = std::lower_bound(m_defused.begin(), m_defused.end(), token_start());
    if (first == m_defused.end() || *first >= end)
        return std::nullopt;
    return *first;
}

ScanState Mapper::scan_state() const {
    ScanState state;
    state.last_end = m_last_end;
    state.last = m_last;
    state.in_skipped_container = !m_skipped.empty();
    state.in_ignored_value = !m_skipped.empty() || m_unknown_value;
    if (m_skipped.empty() && !m_frames.empty()) {
        const Frame& frame = m_frames.back();
        state.full_positional = frame.schema->shape == Shape::Record && frame.positional &&
                                frame.next_field == frame.schema->fields.size();
    }
    return state;
}

} // namespace

namespace {

// RapidJSON refuses two things outright, even inside values that are only
// skipped, where serde accepts them: numbers beyond the double range, and a
// \uD800..\uDBFF escape without its low half. When the first reading meets
// one, every such token is overwritten in a private copy with an equally long
// harmless one ("0e000...", "\u0041") in one pass, and the copy is read
// instead. The mapper takes every number's digits and all positions from the
// original text, and reports a replaced escape in a string it reads as
// RapidJSON would have; so the outcome is the original's, in two readings
// whatever the count.

// The four hex digits at `at`, if there are four.
std::optional<unsigned> hex4(std::string_view text, size_t at) {
    if (at + 4 > text.size())
        return std::nullopt;
    unsigned value = 0;
    for (size_t k = at; k < at + 4; ++k) {
        if (!is_hex(text[k]))
            return std::nullopt;
        value =
            value * 16 + unsigned(is_digit(text[k]) ? text[k] - '0' : (text[k] | 0x20) - 'a' + 10);
    }
    return value;
}

// Whether the "\u" escape at `at` is one RapidJSON refuses as an unpaired
// high surrogate (not for a malformed escape after it, which stays an error).
bool lone_high_surrogate(std::string_view text, size_t at) {
    const auto unit = hex4(text, at + 2);
    if (!unit || *unit < 0xD800 || *unit > 0xDBFF)
        return false;
    if (text.substr(at + 6, 2) != "\\u")
        return true;
    const auto low = hex4(text, at + 8);
    return low && (*low < 0xDC00 || *low > 0xDFFF);
}

size_t skip_digits(std::string_view text, size_t at) {
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at;
}

// The number starting at `start` as RapidJSON reads it (a leading 0 ends the
// integer part), and whether RapidJSON may find it beyond the double range:
// an integer part of 300 digits or more, or an exponent of 309 or more. The
// bound is loose; replacing a number RapidJSON would take changes nothing.
struct NumberToken {
    size_t end;
    bool too_big;
};

NumberToken scan_number(std::string_view text, size_t start) {
    size_t at = start < text.size() && text[start] == '-' ? start + 1 : start;
    if (at >= text.size() || !is_digit(text[at]))
        return {at, false};
    const size_t int_start = at;
    at = text[at] == '0' ? at + 1 : skip_digits(text, at);
    bool too_big = at - int_start >= 300;
    if (at < text.size() && text[at] == '.') {
        if (at + 1 >= text.size() || !is_digit(text[at + 1]))
            return {at, false};
        at = skip_digits(text, at + 1);
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t digits = at + 1;
        const bool negative = digits < text.size() && text[digits] == '-';
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
            ++digits;
        at = skip_digits(text, digits);
        if (at == digits)
            return {at, false};
        std::uint32_t exponent = 0;
        for (size_t k = digits; k < at && exponent < 309; ++k)
            exponent = exponent * 10 + std::uint32_t(text[k] - '0');
        too_big = too_big || (!negative && exponent >= 309);
    }
    return {at, too_big};
}

// The text with every token RapidJSON refuses outright replaced, and the
// positions of the replaced escapes. Strings are followed as RapidJSON reads
// them; past the first real syntax error nothing read matters.
std::string defuse(std::string_view text, std::vector<size_t>& escapes) {
    std::string copy(text);
    bool in_string = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (in_string) {
            if (c == '"') {
                in_string = false;
            } else if (c == '\\') {
                if (i + 1 < text.size() && text[i + 1] == 'u' && lone_high_surrogate(text, i)) {
                    copy.replace(i, 6, "\\u0041");
                    escapes.push_back(i);
                    i += 6;
                    continue;
                }
                ++i; // the escaped character
            }
            ++i;
        } else if (c == '"') {
            in_string = true;
            ++i;
        } else if (c == '-' || is_digit(c)) {
            const NumberToken number = scan_number(text, i);
            if (number.too_big) {
                // The sign stays, so that a number right before cannot run on into this one.
                const std::string_view head = c == '-' ? "-0e" : "0e";
                copy.replace(i, number.end - i,
                             std::string(head) + std::string(number.end - i - head.size(), '0'));
            }
            i = std::max(number.end, i + 1);
        } else {
            ++i;
        }
    }
    return copy;
}

// Whether RapidJSON stopped at something serde would have let through.
bool defusable(const rapidjson::ParseResult& result, const Mapper& mapper) {
    if (result.Code() == rapidjson::kParseErrorNumberTooBig)
        return true;
    return result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid &&
           mapper.scan_state().in_ignored_value;
}

bool is_string_error(rapidjson::ParseErrorCode code) {
    switch (code) {
    case rapidjson::kParseErrorStringEscapeInvalid:
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringMissQuotationMark:
    case rapidjson::kParseErrorStringInvalidEncoding:
        return true;
    default:
        return false;
    }
}

// A RapidJSON error in the copy, as it would have been in the original: a
// string error after a replaced escape in a string we read is that escape's.
ErrorAt syntax_error(std::string_view text, const rapidjson::ParseResult& result,
                     const Mapper& mapper) {
    rapidjson::ParseErrorCode code = result.Code();
    size_t offset = result.Offset();
    if (is_string_error(code)) {
        if (const auto escape = mapper.defused_escape_before(offset)) {
            code = rapidjson::kParseErrorStringUnicodeSurrogateInvalid;
            offset = *escape;
        }
    }
    return diagnose_syntax_error(text, code, offset, mapper.scan_state());
}

} // namespace

Result<void> parse_into(std::string_view text, const TypeSchema& schema, void* target,
                        void (*reset)(void*)) {
    std::string copy;
    std::vector<size_t> escapes;
    std::string_view source = text;
    for (;;) {
        TextStream stream(source);
        Mapper mapper(text, stream, schema, target, escapes);
        rapidjson::Reader reader;
        const rapidjson::ParseResult result = reader.Parse<parse_flags>(stream, mapper);
        std::optional<ErrorAt> error = mapper.error();
        if (!result && !error && copy.empty() && defusable(result, mapper)) {
            copy = defuse(text, escapes);
            source = copy;
            reset(target);
            continue;
        }
        if (!result && !error)
            error = syntax_error(text, result, mapper);
        if (!error) {
            const size_t rest = skip_whitespace(text, stream.Tell());
            if (rest < text.size())
                error = ErrorAt{"trailing characters", peek_index(text, rest)};
        }
        if (error)
            return failure(error->message + position_suffix(text, error->index));
        return {};
    }
}

} // namespace vavu::json::detail

namespace vavu::json {

void append_string_literal(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace vavu::json
