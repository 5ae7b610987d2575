#pragma once
// A small reader of JSON documents for tests that check what a program wrote:
// objects, arrays, strings (with the escapes a writer uses), numbers, true,
// false and null. A malformed document throws std::runtime_error.

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kormal::testing {

struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> fields;

  const JsonValue& operator[](const std::string& key) const {
    const auto it = fields.find(key);
    if (kind != Kind::kObject || it == fields.end()) throw std::runtime_error("no key " + key);
    return it->second;
  }
  const JsonValue& operator[](std::size_t i) const {
    if (kind != Kind::kArray || i >= items.size()) throw std::runtime_error("no item " + std::to_string(i));
    return items[i];
  }
  bool has(const std::string& key) const { return kind == Kind::kObject && fields.count(key) > 0; }
  std::size_t size() const { return kind == Kind::kArray ? items.size() : fields.size(); }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}
  JsonValue document() {
    JsonValue v = value();
    space();
    if (at_ != s_.size()) fail("text after the document");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON at " + std::to_string(at_) + ": " + what);
  }
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
  }
  bool take(char c) {
    space();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail(std::string("expected ") + c);
  }
  std::string string_literal() {
    expect('"');
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c == '\\') {
        if (at_ >= s_.size()) fail("escape at the end");
        const char e = s_[at_++];
        if (e == 'u') {
          if (at_ + 4 > s_.size()) fail("short \\u escape");
          out += static_cast<char>(std::strtol(s_.substr(at_, 4).c_str(), nullptr, 16));
          at_ += 4;
          continue;
        }
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
      out += c;
    }
    expect('"');
    return out;
  }
  JsonValue value() {
    space();
    JsonValue v;
    if (at_ >= s_.size()) fail("unexpected end");
    const char c = s_[at_];
    if (c == '{') {
      ++at_;
      v.kind = JsonValue::Kind::kObject;
      if (take('}')) return v;
      do {
        space();
        const std::string key = string_literal();
        expect(':');
        v.fields[key] = value();
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      ++at_;
      v.kind = JsonValue::Kind::kArray;
      if (take(']')) return v;
      do {
        v.items.push_back(value());
      } while (take(','));
      expect(']');
    } else if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      v.text = string_literal();
    } else if (s_.compare(at_, 4, "null") == 0) {
      at_ += 4;
    } else if (s_.compare(at_, 4, "true") == 0) {
      at_ += 4;
      v.kind = JsonValue::Kind::kBoolean;
      v.boolean = true;
    } else if (s_.compare(at_, 5, "false") == 0) {
      at_ += 5;
      v.kind = JsonValue::Kind::kBoolean;
    } else {
      char* end = nullptr;
      v.number = std::strtod(s_.c_str() + at_, &end);
      if (end == s_.c_str() + at_) fail("expected a value");
      at_ = static_cast<std::size_t>(end - s_.c_str());
      v.kind = JsonValue::Kind::kNumber;
    }
    return v;
  }

  const std::string& s_;
  std::size_t at_ = 0;
};

inline JsonValue parse_json(const std::string& text) { return JsonReader(text).document(); }

}  // namespace kormal::testing
