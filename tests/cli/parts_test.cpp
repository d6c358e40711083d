// The tool's reader, number conversion and chart, without the rest of it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chart.hpp"
#include "csv_reader.hpp"
#include "number.hpp"

namespace varnex_cli {
namespace {

using Kind = Number::Kind;

// Comparing bit patterns instead of values tells -0 from +0, which == treats as equal, and shows a
// result that is off by a single unit in the last place.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float f32(std::uint32_t b) { return std::bit_cast<float>(b); }

// The pattern matters only when kind is value. Cases that are refused, too large or missing leave
// it at 0 and the loop below does not look at it.
struct NumberCase {
  std::string text;
  Kind kind;
  std::uint32_t bits = 0;  // for values
};

// Several cases sit on either side of a limit. The smallest subnormal is about 1.4013e-45 and half
// of it about 7.006e-46, so 7.1e-46 rounds up to pattern 1 while 7e-46 rounds to zero. In the same
// way 3.4028235e38 still rounds to the largest float, while 3.4028236e38 lies past the halfway
// point to 2^128 and is too large.
TEST(ReadFloat, FormsLimitsAndMissingValues) {
  const std::vector<NumberCase> cases = {
      {"1.5", Kind::value, 0x3FC00000},
      {" \t2 ", Kind::value, 0x40000000},
      {"+1", Kind::value, 0x3F800000},
      {"-0", Kind::value, 0x80000000},
      {".5", Kind::value, 0x3F000000},
      {"5.", Kind::value, 0x40A00000},
      {"1E+01", Kind::value, 0x41200000},
      {"0.2286", Kind::value, 0x3E6A161E},
      {"3.4028235e38", Kind::value, 0x7F7FFFFF},
      {"3.40282347e+38", Kind::value, 0x7F7FFFFF},
      {"-3.4028235e38", Kind::value, 0xFF7FFFFF},
      {"1e-45", Kind::value, 0x00000001},
      {"7.1e-46", Kind::value, 0x00000001},
      {"7e-46", Kind::value, 0x00000000},
      {"1e-50", Kind::value, 0x00000000},
      {"-1e-50", Kind::value, 0x80000000},
      {"0.0000000000000000000000000000000000000000000000000001e3", Kind::value, 0x00000000},
      // Rounded once, from the decimal: through a double it would be 1.
      {"1.00000005960464477550", Kind::value, 0x3F800001},
      {"1.0000000596046447753906250", Kind::value, 0x3F800000},  // the midpoint: to even
      {"inf", Kind::value, 0x7F800000},
      {"-Infinity", Kind::value, 0xFF800000},
      {"+inf", Kind::value, 0x7F800000},
      {"3.4028236e38", Kind::too_large},
      {"1e39", Kind::too_large},
      {"-1e400", Kind::too_large},
      {"0.0001e43", Kind::too_large},
      {"0.0001e42", Kind::value, 0x7E967699},
      {std::string(400, '9'), Kind::too_large},
      {"1e99999999999999999999", Kind::too_large},
      {"1e-99999999999999999999", Kind::value, 0},
      {"", Kind::missing},
      {"  ", Kind::missing},
      {"NA", Kind::missing},
      {"nan", Kind::missing},
      {"NaN", Kind::missing},
      {"-nan", Kind::missing},
      {"0x10", Kind::invalid},
      {"0x1p3", Kind::invalid},
      {"1,5", Kind::invalid},
      {"1e", Kind::invalid},
      {"1 2", Kind::invalid},
      {"--1", Kind::invalid},
      {"+-1", Kind::invalid},
      {"++1", Kind::invalid},
      {"+", Kind::invalid},
      {"na", Kind::invalid},
      {"12x", Kind::invalid},
      {std::string("2\0" "99", 4), Kind::invalid},
  };
  for (const auto &c : cases) {
    const Number n = read_float(c.text);
    EXPECT_EQ(n.kind, c.kind) << "'" << c.text << "'";
    // A wrong kind has already been reported above, so the number is compared only when both sides
    // say there is one.
    if (c.kind == Kind::value && n.kind == Kind::value) {
      EXPECT_EQ(bits(static_cast<float>(n.value)), c.bits) << "'" << c.text << "'";
      // The value is held wider than a float, so this checks that it was already rounded to single
      // precision: going through float and back must change nothing.
      EXPECT_EQ(static_cast<double>(static_cast<float>(n.value)), n.value) << "'" << c.text << "'";
    }
  }
  // The double reader has its own limit: 1e39, too large for read_float, is an ordinary value
  // here, and only something like 1e400, past about 1.8e308, is refused.
  EXPECT_EQ(read_double("1e39").value, 1e39);
  EXPECT_EQ(read_double("1e400").kind, Kind::too_large);
}

// Every float's text reads back to its bits and is no longer than the
// shortest exponent form that does (printf's, correctly rounded).
TEST(WriteFloat, ShortestTextReadsBackBitForBit) {
  // With a fixed seed mt19937 gives the same sequence on every run, so a failing pattern can be
  // reproduced.
  std::mt19937 rng(20261224);
  // The edges a random draw would hardly hit: both zeros, the smallest subnormals, the largest
  // subnormal next to the smallest normal, the largest finite values and the infinities.
  std::vector<std::uint32_t> cases = {0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x007FFFFF, 0x00800000,
                                      0x7F7FFFFF, 0xFF7FFFFF, 0x3F800000, 0x3E6A161E, 0x7F800000, 0xFF800000};
  while (cases.size() < 10000) {
    const std::uint32_t b = rng();
    // An exponent field of all ones means infinity or NaN. The infinities are listed above, and a
    // NaN's text reads back as missing, so it could not pass the round trip; NaNs are checked on
    // their own at the end.
    if ((b & 0x7F800000) != 0x7F800000) cases.push_back(b);
  }
  char buf[32];
  for (const std::uint32_t b : cases) {
    const std::string text(write_float(f32(b), buf));
    const Number n = read_float(text);
    // ASSERT ends the test at the first bad pattern, so a broken conversion does not report
    // thousands of failures.
    ASSERT_EQ(n.kind, Kind::value) << text;
    ASSERT_EQ(bits(static_cast<float>(n.value)), b) << text;
    // An infinity has no digits to shorten, so the round trip is all that is asked of it.
    if (!std::isfinite(f32(b))) continue;
    char shortest[64];
    // Precision p prints p + 1 significant digits, and nine always identify a float, so the loop
    // breaks by p = 8 at the latest. For 0.2286 the texts 2e-01, 2.3e-01 and 2.29e-01 read back as
    // other floats and 2.286e-01 is the first that fits: nine characters, against six for
    // "0.2286".
    for (int p = 0; p <= 9; ++p) {
      std::snprintf(shortest, sizeof shortest, "%.*e", p, static_cast<double>(f32(b)));
      const Number m = read_float(shortest);
      if (bits(static_cast<float>(m.value)) == b) break;
    }
    EXPECT_LE(text.size(), std::strlen(shortest)) << text << " vs " << shortest;
  }
  // Sign and payload of a NaN are not written: a quiet NaN and a negative one with an extra bit
  // set both give the same text.
  EXPECT_EQ(write_float(f32(0x7FC00000), buf), "nan");
  EXPECT_EQ(write_float(f32(0xFFC00001), buf), "nan");
  EXPECT_EQ(write_float(-std::numeric_limits<float>::infinity(), buf), "-inf");
  EXPECT_EQ(write_float(0.2286f, buf), "0.2286");
}

// Text at and beside the midpoint of two neighbouring floats (exact as a
// double, printed with every digit): ties to even, and a value a hair above
// or below goes to the nearer one even where a double could not hold it.
TEST(ReadFloat, MidpointsRoundOnceToTheNearest) {
  std::mt19937 rng(7);
  char text[1200];
  for (int i = 0; i < 3000; ++i) {
    // The mask clears the sign and the lowest bit and keeps the exponent field below 255. So lo is
    // a finite, non-negative float with an even pattern, and lo + 1, its upper neighbour, is
    // finite too.
    std::uint32_t lo = rng() & 0x7F7FFFFE;
    if (i % 3 == 0) lo &= 0x00FFFFFF;  // subnormal and small normal values too
    const float a = f32(lo), b = f32(lo + 1);
    // The sum of two neighbouring floats needs at most 25 significant bits and a double has 53, so
    // neither the sum nor the halving rounds.
    const double mid = (static_cast<double>(a) + static_cast<double>(b)) / 2;
    const std::uint32_t even = (lo & 1) == 0 ? lo : lo + 1;
    // No double has more than 767 significant decimal digits, so 1100 decimals print the midpoint
    // exactly, and the 1200 bytes leave room for the sign, point and exponent.
    std::snprintf(text, sizeof text, "%.1100e", mid);
    std::string exact = text;
    const auto e = exact.find('e');
    std::string mantissa = exact.substr(0, e), exponent = exact.substr(e);
    // Without the trailing zeros, the digits added below come right after the last significant
    // one. The decimal point is never erased, so they stay decimals even when nothing else is left
    // behind it.
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    EXPECT_EQ(bits(static_cast<float>(read_float(mantissa + exponent).value)), even) << mantissa + exponent;
    // The added 1, eight places past the end of the exact text, lifts the value just above the
    // midpoint, so it must go up to lo + 1, although the midpoint itself went down to the even lo.
    EXPECT_EQ(bits(static_cast<float>(read_float(mantissa + "00000001" + exponent).value)), lo + 1);
    EXPECT_EQ(bits(static_cast<float>(read_float("-" + mantissa + "00000001" + exponent).value)),
              (lo + 1) | 0x80000000u);
    // The nearest double below the midpoint, again printed in full, must go down to lo.
    std::snprintf(text, sizeof text, "%.1100e", std::nextafter(mid, 0.0));
    EXPECT_EQ(bits(static_cast<float>(read_float(text).value)), lo);
  }
}

// Bytes handed over whole, or one at a time (line ends and the byte-order
// mark split across reads).
class Bytes : public ByteInput {
 public:
  Bytes(std::string data, std::size_t step) : data_(std::move(data)), step_(step) {}
  // Returns 0 once the data is used up, which is how the reader learns of the end. A step of 1
  // forces a new read for each byte, so no two bytes of a line end or mark arrive together.
  std::size_t read(char *buf, std::size_t size) override {
    const std::size_t n = std::min({size, step_, data_.size() - at_});
    std::memcpy(buf, data_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string data_;
  // at_ never passes data_.size(), so the unsigned subtraction in read() cannot wrap.
  std::size_t step_, at_ = 0;
};

// The records as "line:field|field|...;" or "error at line L: message".
std::string read_all(const std::string &data, std::size_t step, std::optional<char> separator = std::nullopt) {
  Bytes bytes(data, step);
  CsvReader reader(bytes);
  Record record;
  Fields fields;
  std::string out;
  // The whole loop is inside the try, so an error raised while reading or splitting is appended
  // after the records that came before it.
  try {
    bool first = true;
    char sep = ',';
    while (reader.next(record)) {
      // The separator is settled by the first record and kept for the rest. In "year;flow"
      // followed by "1871;1,5" the comma of the second record therefore stays part of its field.
      if (first) sep = separator ? *separator : detect_separator(record.raw);
      first = false;
      fields.split(record, sep);
      out += std::to_string(record.line) + ":";
      for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + std::string(fields[i]);
      out += ";";
    }
  } catch (const FormatError &e) {
    out += "error at line " + std::to_string(e.line) + ": " + e.what();
  }
  return out;
}

TEST(CsvReader, FramingQuotingAndErrors) {
  // Texts with a NUL are built with an explicit length, because a plain literal would end at the
  // NUL. Literals are split after a byte escape so that letters such as "ab" or "f" are not read
  // as more hex digits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a,b\n1,2\n", "1:a|b;2:1|2;"},
      {"\xEF\xBB\xBF" "flow\n1\n", "1:flow;2:1;"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "v\n", "1:\xEF\xBB\xBF" "v;"},
      {"\xFE\xFF" "ab\n", "1:\xFE\xFF" "ab;"},
      {"a,b\r\n1,2\r\n", "1:a|b;2:1|2;"},
      {"a\r1\r2\r", "1:a;2:1;3:2;"},
      {"a\r\n\r\n1\r\r2", "1:a;3:1;5:2;"},
      {"1\n2", "1:1;2:2;"},
      // Spaces alone are blank; a record with a tab is the caller's to judge
      // (blank unless the tab separates fields).
      {"\n# a comment, \"with a quote\n1\n\n \t \n2\n\n   \n", "3:1;5: \t ;6:2;"},
      {"#only\n", ""},
      {"", ""},
      {"a,\n,\n", "1:a|;2:|;"},
      {"\"x,y\",\"he said \"\"hi\"\"\"\n", "1:x,y|he said \"hi\";"},
      {"\"a\nb\",c\n1,2\n", "1:a\nb|c;3:1|2;"},
      {"\"a\r\nb\",c\r\n1,2\r\n", "1:a\r\nb|c;3:1|2;"},
      {"  \"q\" ,2\n", "1:q|2;"},
      {"year;flow\n1871;1,5\n", "1:year|flow;2:1871|1,5;"},
      {"year\tflow\n1871\t1.5\n", "1:year|flow;2:1871|1.5;"},
      {"\"a;b\",c;d\n", "1:a;b|c;d;"},
      {std::string("1\n2\0" "99\n", 7), "1:1;error at line 2: a NUL byte: this is not a text file"},
      {std::string("1\n#\0\n", 5), "1:1;error at line 2: a NUL byte: this is not a text file"},
      {"a\n\"b\n\n", "1:a;error at line 2: a quoted field is not closed"},
      {"\"a\"b\n", "error at line 1: text after the closing quote of field 1"},
      {"1,a\"b\"\n", "error at line 1: a quote inside unquoted field 2 (quote the whole field and double the quote)"},
      {std::string("\xFF\xFE" "a\0", 4), "error at line 1: the text is UTF-16; save it as UTF-8"},
  };
  for (const auto &[data, want] : cases) {
    EXPECT_EQ(read_all(data, 1 << 20), want) << data;
    EXPECT_EQ(read_all(data, 1), want) << data << " (a byte at a time)";
  }
  // A separator given by the caller overrides detection: with a comma, each of these lines is a
  // single field.
  EXPECT_EQ(read_all("a;b\n1;2\n", 1 << 20, ','), "1:a;b;2:1;2;");
}

TEST(CsvReader, SeparatorFromTheFirstRecord) {
  // The counts decide: "a;b,c;d" has two semicolons against one comma. Quoted text does not count,
  // so "a,b,c" in quotes loses to a single semicolon. With one of each, tab and comma both win
  // over semicolon, and a text with no separator gives a comma.
  const std::vector<std::pair<std::string, char>> cases = {
      {"a,b", ','}, {"a;b;c", ';'}, {"a\tb", '\t'}, {"abc", ','}, {"\"x;y\",z", ','},
      {"a;b,c;d", ';'}, {"a\tb;c", '\t'}, {"a,b;c", ','}, {"\"a,b,c\";d", ';'},
  };
  for (const auto &[raw, want] : cases) EXPECT_EQ(detect_separator(raw), want) << raw;
}

// Any fields, written with append_field, read back as the same fields.
TEST(CsvReader, WrittenFieldsReadBack) {
  const std::vector<std::string> fields = {"plain", "a,b", "say \"hi\"", "two\nlines", "cr\rhere", " padded ",
                                           "#hash", "", "semi;colon", "tab\there", "\"", "x"};
  for (const char sep : {',', ';', '\t'}) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) line += sep;
      append_field(line, fields[i], sep);
    }
    // Only the final newline ends the record. The line breaks inside "two\nlines" and "cr\rhere"
    // must not, or the later check that no record is left would fail.
    Bytes bytes(line + "\n", 1 << 20);
    CsvReader reader(bytes);
    Record record;
    ASSERT_TRUE(reader.next(record));
    Fields got;
    got.split(record, sep);
    // Stops here on a wrong count, because the loop below indexes got by the positions of fields.
    ASSERT_EQ(got.size(), fields.size());
    // The separator is printed as its character code, since a tab would not show in the message.
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(got[i], fields[i]) << "separator " << int(sep);
    EXPECT_FALSE(reader.next(record));
  }
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  // The search resumes one character on, so overlapping matches would count too; the texts looked
  // for here are mostly single characters.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A long series stays a small chart with its spike drawn; a constant series
// of any size gets finite coordinates.
TEST(Chart, BoundedPointsSpikesAndConstantSeries) {
  const std::size_t rows = 1000000;
  std::vector<float> in(rows), out(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    // One row in a million stands out from values of 0 to 6, so a chart that merely sampled the
    // rows would almost surely miss it.
    in[r] = r == 654321 ? 1000.0f : static_cast<float>(r % 7);
    out[r] = static_cast<float>(r % 5);
  }
  Chart chart(rows, XAxis{}, {"v"}, {"smooth"}, {});
  chart.add_inputs(0, in.data());
  chart.add_results(0, out.data(), {});
  const std::string svg = chart.svg("v");
  EXPECT_LT(svg.size(), 100000u);
  const auto points = svg.substr(svg.find("<path fill=\"none\""));
  // Each point of the line has one comma, so the path up to its closing mark holds at most four
  // points for each pixel column, however many rows there are.
  EXPECT_LE(count(points.substr(0, points.find("\"/>")), ","), 4 * Chart::kColumns);
  EXPECT_EQ(count(svg, "V"), Chart::kColumns);  // the input's range, a column each
  EXPECT_NE(svg.find(">1000</text>"), std::string::npos);  // the axis reaches the spike
  EXPECT_NE(svg.find(" 30.0V"), std::string::npos);        // and its column the top

  // Two rows a pixel column, the higher result first: the line keeps that order.
  const std::size_t pairs = Chart::kColumns;
  std::vector<float> down(2 * pairs);
  // Each column gets 10 and then 0. Two points describe it fully, so the path must have exactly
  // two commas a column, below the limit of four.
  for (std::size_t r = 0; r < down.size(); ++r) down[r] = r % 2 == 0 ? 10.0f : 0.0f;
  Chart zigzag(down.size(), XAxis{}, {"v"}, {"hann"}, {});
  zigzag.add_inputs(0, down.data());
  zigzag.add_results(0, down.data(), {});
  const std::string z = zigzag.svg("v");
  const auto line = z.substr(z.find("<path fill=\"none\""));
  EXPECT_EQ(count(line.substr(0, line.find("\"/>")), ","), 2 * pairs);

  // x values so close to each other for their size that no round step lies between.
  std::vector<float> offsets(1000);
  for (std::size_t r = 0; r < offsets.size(); ++r) offsets[r] = static_cast<float>(r) * 16;
  // Doubles near 1e20 are 16384 apart, so 1e20 + 15984 is rounded to the very next double after
  // 1e20. A step that adds to the lower end cannot land between the two; the chart must still
  // finish, with its axis name drawn.
  XAxis tight{XAxis::Kind::numeric, "t", 1e20, 1e20 + 15984};
  Chart far(offsets.size(), tight, {"v"}, {"hann"}, offsets);
  far.add_inputs(0, offsets.data());
  far.add_results(0, offsets.data(), {});
  EXPECT_NE(far.svg("v").find(">t<"), std::string::npos);

  // The range of a constant series is zero, and dividing by it would put nan or inf into the
  // coordinates. The values also defeat simple ways of widening it: 2^53 + 1 is 2^53 again in a
  // double, and the third value is already at the lower limit of float.
  for (const float v : {0.0f, 9007199254740992.0f, -3.4028235e38f, 1e-45f}) {
    const std::vector<float> same(3, v);
    Chart flat(3, XAxis{}, {"c"}, {"hann"}, {});
    flat.add_inputs(0, same.data());
    flat.add_results(0, same.data(), {});
    const std::string s = flat.svg("c");
    EXPECT_EQ(s.find("nan"), std::string::npos) << v;
    EXPECT_EQ(s.find("inf"), std::string::npos) << v;
  }
}

}  // namespace
}  // namespace varnex_cli
