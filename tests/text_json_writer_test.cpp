// The streaming JSON writer: numbers as the float's shortest text, and
// against nlohmann's dump(2) the escaping of every control character and the
// layout of nested and empty containers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "text/json_writer.hpp"

namespace {

using json = nlohmann::ordered_json;
using velmor::text::JsonWriter;

template <class F>
std::string written(F&& produce) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  {
    JsonWriter w(f);
    produce(w);
  }
  std::fclose(f);
  std::string s(data, size);
  std::free(data);
  return s;
}

// A number is the float's shortest text: it reads back, as a JSON number,
// as the same single-precision value, and it is the text of every CSV cell.
TEST(JsonWriter, NumbersAreTheFloatsShortestText) {
  struct Case {
    float x;
    const char* text;
  };
  for (const Case& c : {Case{0.0f, "0"}, Case{-0.0f, "-0"}, Case{1.0f, "1"}, Case{-5.0f, "-5"},
                        Case{0.15f, "0.15"}, Case{1.98246f, "1.98246"}, Case{12.689832f, "12.689832"},
                        Case{1e10f, "1e+10"}, Case{1e-5f, "1e-05"}, Case{1.5e20f, "1.5e+20"},
                        Case{16777216.0f, "16777216"}, Case{3.4028235e38f, "3.4028235e+38"},
                        Case{1.4e-45f, "1e-45"}, Case{NAN, "null"}, Case{-INFINITY, "null"}}) {
    EXPECT_EQ(written([&](JsonWriter& w) { w.number(c.x); }), c.text) << c.x;
  }
  std::mt19937 gen(16);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t b = bits(gen);
    float x;
    std::memcpy(&x, &b, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string text = written([&](JsonWriter& w) { w.number(x); });
    ASSERT_EQ(static_cast<float>(json::parse(text).get<double>()), x) << text;
    char csv[32];
    ASSERT_EQ(text, std::string(csv, std::to_chars(csv, csv + sizeof csv, x).ptr)) << b;
  }
}

TEST(JsonWriter, StringsEscapedAsTheDocumentEscapedThem) {
  std::string every_control;
  for (int c = 1; c < 0x20; ++c) every_control.push_back(static_cast<char>(c));
  for (std::string s : {std::string(), std::string("plain"), std::string("say \"hi\" \\ back"), every_control,
                        std::string("A\0B", 3), std::string("\x7F DEL"), std::string("PRÜFUNG 20°C ✓ 𝄞")}) {
    EXPECT_EQ(written([&](JsonWriter& w) { w.string(s); }), json(s).dump()) << s;
  }
}

TEST(JsonWriter, InvalidUtf8NeverReachesTheDocument) {
  for (const char* s : {"PR\xDC" "FUNG", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80"}) {
    const std::string out = written([&](JsonWriter& w) { w.string(s); });
    EXPECT_NE(out.find("\xEF\xBF\xBD"), std::string::npos) << s;
    EXPECT_NO_THROW({
      const json parsed = json::parse(out);
      EXPECT_TRUE(parsed.is_string());
    }) << s;
  }
}

TEST(JsonWriter, LayoutOfNestedAndEmptyContainers) {
  json doc;
  doc["a"] = 1;
  doc["empty_array"] = json::array();
  doc["empty_object"] = json::object();
  doc["list"] = {1.5, nullptr, true, "x", json::array({json::object(), json::array({2})})};
  doc["nested"] = {{"k", {{"deep", false}}}};
  const std::string out = written([](JsonWriter& w) {
    w.begin_object();
    w.key("a");
    w.integer(1);
    w.key("empty_array");
    w.begin_array();
    w.end_array();
    w.key("empty_object");
    w.begin_object();
    w.end_object();
    w.key("list");
    w.begin_array();
    w.number(1.5f);
    w.null();
    w.boolean(true);
    w.string("x");
    w.begin_array();
    w.begin_object();
    w.end_object();
    w.begin_array();
    w.integer(2);
    w.end_array();
    w.end_array();
    w.end_array();
    w.key("nested");
    w.begin_object();
    w.key("k");
    w.begin_object();
    w.key("deep");
    w.boolean(false);
    w.end_object();
    w.end_object();
    w.end_object();
  });
  EXPECT_EQ(out, doc.dump(2));
}

TEST(JsonWriter, NonFiniteNumbersAreNull) {
  EXPECT_EQ(written([](JsonWriter& w) { w.number(NAN); }), "null");
  EXPECT_EQ(written([](JsonWriter& w) { w.number(-INFINITY); }), "null");
}

}  // namespace
