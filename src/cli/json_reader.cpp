// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_reader.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cli/field_access.h"

namespace kvn::cli {

namespace {

// Builds the document as the library does, with the refusals readJson promises.
class Reader {
 public:
  // The parser keeps a reference to root and fills it as events arrive, so root must outlive the
  // reader.
  Reader(Json& root, int maxDepth) : dom_(root), maxDepth_(maxDepth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  // The depth is checked before the library adds the object, and each open object gets its own set
  // of keys.
  bool start_object(std::size_t size) {
    enter();
    keys_.emplace_back();
    return dom_.start_object(size);
  }
  bool key(Json::string_t& key) {
    // Only the innermost open object is searched: {"a": {"a": 1}} passes, {"a": 1, "a": 2} is
    // refused.
    if (!keys_.back().insert(key).second) {
      throw InputError("the key \"" + key + "\" is given twice in one object");
    }
    return dom_.key(key);
  }
  bool end_object() {
    keys_.pop_back();
    --depth_;
    return dom_.end_object();
  }
  // Arrays count towards the depth but have no keys, so they leave keys_ alone; end_array likewise
  // only lowers the depth.
  bool start_array(std::size_t size) {
    enter();
    return dom_.start_array(size);
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // Throws in every case instead of returning false, which is why readJson need not look at the
  // parser's result.
  template <class Exception>
  bool parse_error(std::size_t, const std::string& token, const Exception& e) {
    // 406: a number the lexer read but no double holds.
    if (e.id == 406) {
      throw InputError("the number " + token + " is too large (fields and words hold 0 to " +
                       std::to_string(std::numeric_limits<std::uint32_t>::max()) + ")");
    }
    throw InputError(std::string("not JSON: ") + e.what());
  }

 private:
  void enter() {
    // With a limit of 2, [[1]] passes and [[[1]]] is refused at its third bracket.
    if (++depth_ > maxDepth_) {
      throw InputError("nested more than " + std::to_string(maxDepth_) + " deep");
    }
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  // One set for each object still open, the innermost last.
  std::vector<std::set<std::string>> keys_;
  int maxDepth_;
  int depth_ = 0;
};

}  // namespace

Json readJson(std::string_view text, int maxDepth) {
  Json root;
  Reader reader(root, maxDepth);
  Json::sax_parse(text, &reader);
  return root;
}

Json readOurJson(std::string_view text, int maxDepth, std::string_view format, int version,
                 std::string_view what) {
  Json root = readJson(text, maxDepth);
  // The object test must come first, as value() throws the library's own error on anything else. A
  // missing "format" reads as null and so matches no text.
  if (!root.is_object() || root.value("format", Json()) != format) {
    throw InputError("not a korvane-rules " + std::string(what) + " (it has no \"format\": \"" +
                     std::string(format) + "\")");
  }
  if (root.value("version", Json()) != version) {
    throw InputError(std::string(what) + " version " + root.value("version", Json()).dump() +
                     " is not supported (only " + std::to_string(version) + ")");
  }
  return root;
}

// A text loses its JSON quotes, while 120 and true become "120" and "true". Other values keep
// their JSON form and are left for the value parser to judge.
std::string textOf(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// The result refers into the object, so the object must outlive it.
const Json& member(const Json& object, std::string_view key, std::string_view where) {
  const auto it = object.find(key);
  if (it == object.end()) {
    throw InputError(std::string(where) + ": no \"" + std::string(key) + "\"");
  }
  return *it;
}

void requireObject(const Json& value, std::string_view where) {
  if (!value.is_object()) throw InputError(std::string(where) + " is not a JSON object");
}

}  // namespace kvn::cli
