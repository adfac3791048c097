/*
 * Reads and writes the settings file format and converts between its JSON values and SettingValue.
 * parseSettings streams the text through DepthLimitedBuilder, which builds the tree, counts open
 * containers and stops at the depth limit instead of after building everything. The builder also
 * keeps the reason a parse failed so it can be phrased for the user. serializeSettings walks the
 * tree recursively, sending strings through quoted and floats through numberText so that
 * infinities and NaN stay writable.
 */
#include "backends/linux/SettingsJson.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace nimbra::linux_backend {

namespace {

constexpr const char* kNumberMarker = "$number";
constexpr const char* kNaNText = "NaN";

// Only an object with exactly one member, the marker key holding the NaN text, counts; an object
// with any extra key stays an ordinary object, which toSettingValue rejects.
bool isNaNMarker(const Json& json) {
  if (!json.is_object() || json.size() != 1) return false;
  auto it = json.find(kNumberMarker);
  return it != json.end() && it->is_string() && it->get_ref<const std::string&>() == kNaNText;
}

double toDouble(long double value) {
  // Converting an out-of-range long double to double is undefined; clamp to
  // the infinities explicitly.
  constexpr long double kMax = std::numeric_limits<double>::max();
  if (value > kMax) return std::numeric_limits<double>::infinity();
  if (value < -kMax) return -std::numeric_limits<double>::infinity();
  return static_cast<double>(value);
}

std::string quoted(const std::string& text) {
  // Invalid UTF-8 in a value or key cannot be written as JSON; it becomes
  // U+FFFD rather than failing the whole file.
  return Json(text).dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string numberText(long double stored) {
  if (std::isnan(stored)) return std::string("{\"") + kNumberMarker + "\": \"" + kNaNText + "\"}";
  double value = toDouble(stored);
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
  char buffer[64];
  // Without a precision argument, to_chars gives the shortest text that reads back as the same
  // double.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // Keep a fractional form so the value reads back as a float, not an integer.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// Builds the document like the library's own parser, but gives up at the
// first container past the depth limit: the library's parse callback can only
// discard values, so a deep text would be built in full before being refused.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  // With allow_exceptions false, a syntax error makes sax_parse return false instead of throwing,
  // and failure() then explains it.
  DepthLimitedBuilder(Json& root, ParseProgress* progress)
      : json_sax_dom_parser(root, /*allow_exceptions=*/false), progress_(progress) {}

  // sax_parse is a template over the handler type, so these same-named members are the ones it
  // calls; a false return from open() ends the parse before the container is added.
  bool start_object(std::size_t size) { return open() && json_sax_dom_parser::start_object(size); }
  bool start_array(std::size_t size) { return open() && json_sax_dom_parser::start_array(size); }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    // The library reports bad UTF-8 as a fault of the string it is in.
    const std::string what = error.what();
    invalidUtf8_ = what.find("UTF-8") != std::string::npos;
    errorByte_ = position;
    return json_sax_dom_parser::parse_error(position, token, error);
  }

  // Why the parse stopped, for parseSettings.
  std::string failure() const {
    // Checked first because a refusal from open() ends the parse without any parse_error call, so
    // errorByte_ would still be 0.
    if (tooDeep_) {
      return "it is nested more than " + std::to_string(kMaxSettingsDepth) + " levels deep";
    }
    if (invalidUtf8_) return "it is not valid UTF-8";
    return "it is not JSON (error at byte " + std::to_string(errorByte_) + ")";
  }

 private:
  bool open() {
    // The check runs before the increment: with depth_ at 2, a third nested container is let in
    // and depth_ becomes 3, and only a container that finds depth_ already above the limit is
    // refused.
    if (depth_ > kMaxSettingsDepth) {
      tooDeep_ = true;
      return false;
    }
    ++depth_;
    // Counted for each container that is let in, so a caller can see how much a refused text had
    // built.
    if (progress_) ++progress_->containersOpened;
    return true;
  }

  int depth_ = 0;  // containers open around the next value
  ParseProgress* progress_;
  bool tooDeep_ = false;
  bool invalidUtf8_ = false;
  std::size_t errorByte_ = 0;
};

// Recursion depth equals the nesting depth of json; indent is its own level, and each level adds
// two spaces, so an object holding [1] puts the member at two spaces, the 1 at four and the
// closing bracket back at two.
void write(std::string& out, const Json& json, int indent) {
  auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  switch (json.type()) {
    case Json::value_t::object: {
      // An empty container stays on one line, with no newline between its brackets.
      if (json.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : json.items()) {
        if (!first) out += ',';
        first = false;
        newline(indent + 1);
        out += quoted(key);
        out += ": ";
        write(out, member, indent + 1);
      }
      newline(indent);
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (json.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& element : json) {
        if (!first) out += ',';
        first = false;
        newline(indent + 1);
        write(out, element, indent + 1);
      }
      newline(indent);
      out += ']';
      return;
    }
    case Json::value_t::string:
      out += quoted(json.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      out += json.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      // Integers keep their exact digits; only number_float goes through numberText and gains a
      // fractional part.
      out += std::to_string(json.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(json.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      out += numberText(json.get<long double>());
      return;
    // Null, binary and discarded values all print as null, so the output stays JSON whatever the
    // value kind.
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
      out += "null";
      return;
  }
}

}  // namespace

// Bad syntax, bad UTF-8 and excess depth all fail inside sax_parse, and failure() gives the
// reason; a well-formed top-level array or scalar is refused afterwards.
std::expected<Json, std::string> parseSettings(const std::string& text, ParseProgress* progress) {
  if (text.empty()) return std::unexpected("it is empty");
  Json parsed;
  DepthLimitedBuilder builder(parsed, progress);
  if (!Json::sax_parse(text, &builder)) return std::unexpected(builder.failure());
  if (!parsed.is_object()) return std::unexpected("it is not a JSON object");
  return parsed;
}

std::string serializeSettings(const Json& settings) {
  std::string out;
  write(out, settings, 0);
  out += '\n';
  return out;
}

// Every number becomes a double: an integer beyond 2^53 loses its low digits, and a float beyond
// double range becomes an infinity. An array converts only when every element is a string, so []
// gives an empty list and [1] gives none.
std::optional<SettingValue> toSettingValue(const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean:
      return SettingValue(json.get<bool>());
    case Json::value_t::number_integer:
      return SettingValue(static_cast<double>(json.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
      return SettingValue(static_cast<double>(json.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return SettingValue(toDouble(json.get<long double>()));
    case Json::value_t::string:
      return SettingValue(json.get<std::string>());
    case Json::value_t::array: {
      StringList list;
      list.reserve(json.size());
      for (const auto& element : json) {
        if (!element.is_string()) return std::nullopt;
        list.push_back(element.get<std::string>());
      }
      return SettingValue(std::move(list));
    }
    case Json::value_t::object:
      if (isNaNMarker(json)) return SettingValue(std::numeric_limits<double>::quiet_NaN());
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

Json toJson(const SettingValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, double>) {
          // Widened so the value is stored as number_float and written by numberText, which keeps
          // "1.0"-style text and writable infinities and NaN.
          return Json(static_cast<long double>(v));
        } else if constexpr (std::is_same_v<T, StringList>) {
          Json array = Json::array();
          for (const auto& text : v) array.push_back(text);
          return array;
        } else {
          return Json(v);
        }
      },
      value);
}

}  // namespace nimbra::linux_backend
