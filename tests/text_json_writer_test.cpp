// The streaming JSON writer against the document as nlohmann's dump(2)
// lays it out: numbers of every kind of float, escaping of every control
// character, and the layout of nested and empty containers.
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

// The number as the document has always written it: the shortest text of the
// float, parsed and dumped again.
std::string reference(float x) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return json::parse(std::string(buf, r.ptr)).dump();
}

std::string mine(float x) {
  char buf[32];
  return std::string(buf, velmor::text::json_number(x, buf));
}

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

TEST(JsonWriter, NumbersAsTheDocumentWroteThem) {
  for (float x : {0.0f, -0.0f, 1.0f, -5.0f, 0.15f, 1e10f, 1e-5f, 1e-4f, 1.5e20f, 123456790.0f, 16777216.0f,
                  1e15f, 1e16f, 9.999999e14f, 3.4028235e38f, 1.4e-45f, -1.17549435e-38f, 0.001f, 1234.5f,
                  // The double's digits longer than the float's (1.9824600000000001), powers of two.
                  1.98246f, -1.98246f, 0.125f, 1024.0f, 0.0009765625f, 3e-5f, 6.1e-5f}) {
    EXPECT_EQ(mine(x), reference(x)) << x;
  }
  std::mt19937 gen(16);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t b = bits(gen);
    float x;
    std::memcpy(&x, &b, sizeof x);
    if (!std::isfinite(x)) continue;
    ASSERT_EQ(mine(x), reference(x)) << b;
  }
  // Values the results hold: a few decimals, moderate range.
  std::uniform_real_distribution<double> v(-2000, 2000);
  std::uniform_int_distribution<int> d(0, 6);
  for (int i = 0; i < 100000; ++i) {
    const float x = static_cast<float>(std::round(v(gen) * std::pow(10, d(gen))) / std::pow(10, d(gen)));
    ASSERT_EQ(mine(x), reference(x)) << x;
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
