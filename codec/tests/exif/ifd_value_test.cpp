#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "exif/ifd_values.h"
#include "util/input_buffer.h"
#include "util/output_buffer.h"

namespace codec {
namespace {

std::vector<uint8_t> written(const IfdValue& value, bool bigEndian = true) {
    OutputBuffer out(bigEndian);
    value.write(out);
    return out.takeBytes();
}

TEST(IfdValueType, CodesSizesAndText) {
    EXPECT_EQ(kIfdValueTypeSize, (std::array<int, 14>{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4}));
    for (int code = 0; code < kIfdValueTypeCount; ++code) {
        EXPECT_EQ(static_cast<int>(*ifdValueTypeFromCode(code)), code);
    }
    EXPECT_EQ(ifdValueTypeFromCode(14), std::nullopt);
    EXPECT_EQ(toString(IfdValueType::sRational), "IfdValueType.sRational");
    EXPECT_EQ(toString(IfdValueType::short_), "IfdValueType.short");
    EXPECT_EQ(toString(IfdValueType::double_), "IfdValueType.double");
}

TEST(IfdValueAscii, CountsAndInnerZeros) {
    const std::vector<uint8_t> bytes = {'H', 'e', 'l', 'l', 'o', 0, 0, 0};
    struct Case {
        int64_t count;
        std::string text;
        std::vector<uint8_t> written;
    };
    const Case cases[] = {
        {0, "", {0}},
        {1, "", {0}},
        {6, "Hello", {'H', 'e', 'l', 'l', 'o', 0}},
        {8, std::string("Hello\0\0", 7), {'H', 'e', 'l', 'l', 'o', 0, 0, 0}},
    };
    for (const Case& c : cases) {
        InputBuffer in(bytes);
        const IfdValueAscii v = IfdValueAscii::data(in, c.count);
        EXPECT_EQ(v.value, c.text) << c.count;
        EXPECT_EQ(v.length(), std::max<int64_t>(c.count, 1)) << c.count;
        EXPECT_EQ(written(v), c.written) << c.count;
        EXPECT_EQ(v.toInt(3), 0);
    }
    EXPECT_EQ(IfdValueAscii("abc").toData(), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(IfdValue, SignedAndFloatElementsRoundTripInBothByteOrders) {
    for (const bool bigEndian : {true, false}) {
        const auto sshort = IfdValueSShort::list({-2, 32767, -32768});
        const auto slong = IfdValueSLong::list({-1, std::numeric_limits<int32_t>::min()});
        const auto srational = IfdValueSRational::list({{-7, 2}, {3, -4}});
        const auto rational = IfdValueRational::list({{4294967295LL, 1}, {72, 1}});
        const float nanPayload = std::bit_cast<float>(0x7fa00001u);
        const auto single = IfdValueSingle::list({0.5f, -0.0f, nanPayload});
        const auto dbl = IfdValueDouble::list({1e300, -2.5});
        const auto sbyte = IfdValueSByte::list({-128, 127});

        OutputBuffer out(bigEndian);
        for (const IfdValue* v : std::initializer_list<const IfdValue*>{
                 &sshort, &slong, &srational, &rational, &single, &dbl, &sbyte}) {
            v->write(out);
        }
        const auto bytes = out.takeBytes();
        InputBuffer in(bytes, bigEndian);
        EXPECT_EQ(IfdValueSShort::data(in, 3), sshort);
        EXPECT_EQ(IfdValueSLong::data(in, 2), slong);
        EXPECT_EQ(IfdValueSRational::data(in, 2), srational);
        EXPECT_EQ(IfdValueRational::data(in, 2), rational);
        const auto s = IfdValueSingle::data(in, 3);
        EXPECT_EQ(s.value[0], 0.5f);
        EXPECT_TRUE(std::signbit(s.value[1]));
        EXPECT_EQ(std::bit_cast<uint32_t>(s.value[2]), 0x7fa00001u);
        EXPECT_EQ(IfdValueDouble::data(in, 2), dbl);
        EXPECT_EQ(IfdValueSByte::data(in, 2), sbyte);
        EXPECT_EQ(in.offset, static_cast<int64_t>(bytes.size()));
    }
    EXPECT_EQ(written(IfdValueSShort(-2)), (std::vector<uint8_t>{0xFF, 0xFE}));
    const std::vector<uint8_t> signedBytes = {0x80, 0x7F};
    InputBuffer in(signedBytes);
    EXPECT_EQ(IfdValueSByte::data(in, 2).value, (std::vector<int8_t>{-128, 127}));
}

TEST(IfdValue, DataFailsOutsideTheInputWithoutAllocating) {
    const std::vector<uint8_t> bytes(6);
    InputBuffer in(bytes);
    EXPECT_THROW(IfdValueShort::data(in, 4), std::out_of_range);
    EXPECT_THROW(IfdValueDouble::data(in, 4294967295LL), std::out_of_range);
    EXPECT_THROW(IfdValueLong::data(in, -1), std::out_of_range);
    EXPECT_THROW(IfdValueAscii::data(in, 8), std::out_of_range);
    EXPECT_EQ(in.offset, 0);
    EXPECT_EQ(IfdValueShort::data(in, 3).length(), 3);
}

TEST(IfdValue, ToIntAndSetInt) {
    EXPECT_EQ(IfdValueRational::list({{7, 0}}).toInt(), 0);
    EXPECT_EQ(IfdValueRational::list({{7, 2}}).toInt(), 3);
    EXPECT_EQ(IfdValueSRational::list({{-7, 2}}).toInt(), -3);
    EXPECT_EQ(IfdValueSShort::list({5, -9}).toInt(1), -9);
    EXPECT_THROW(IfdValueShort::list({1, 2, 3}).toInt(5), std::out_of_range);
    EXPECT_THROW(IfdValueShort::list({}).toInt(), std::out_of_range);
    EXPECT_THROW(IfdValueRational::list({}).toInt(), std::out_of_range);
    EXPECT_EQ(IfdValueUndefined::list({9}).toInt(7), 0);
    EXPECT_EQ(IfdValueSingle::list({3.5f}).toInt(), 0);
    EXPECT_EQ(IfdValueDouble::list({}).toInt(), 0);
    EXPECT_EQ(IfdValueIfd(2048).toInt(9), 2048);

    auto shortValue = IfdValueShort::list({1, 2});
    shortValue.setInt(0x12345);
    EXPECT_EQ(shortValue.value, (std::vector<uint16_t>{0x2345, 2}));
    auto sbyte = IfdValueSByte(0);
    sbyte.setInt(0xFF);
    EXPECT_EQ(sbyte.toInt(), -1);
    auto longValue = IfdValueLong(0);
    longValue.setInt(0x1FFFFFFFFLL);
    EXPECT_EQ(longValue.toInt(), 0xFFFFFFFFLL);
    auto empty = IfdValueLong::list({});
    EXPECT_THROW(empty.setInt(1), std::out_of_range);
}

TEST(IfdValue, TextForms) {
    struct Case {
        const IfdValue& value;
        const char* text;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {IfdValueShort(6), "6"},
        {IfdValueShort::list({1, 2}), "[1, 2]"},
        {IfdValueShort::list({}), "[]"},
        {IfdByteValue(200), "200"},
        {IfdValueSLong::list({-1, 2}), "[-1, 2]"},
        {IfdValueSingle(0.5f), "0.5"},
        {IfdValueSingle(0.1f), "0.10000000149011612"},
        {IfdValueDouble(1.0), "1.0"},
        {IfdValueDouble(-0.0), "-0.0"},
        {IfdValueDouble(123.456), "123.456"},
        {IfdValueDouble(1e20), "100000000000000000000.0"},
        {IfdValueDouble(1e21), "1e+21"},
        {IfdValueDouble(1.5e-7), "1.5e-7"},
        {IfdValueDouble(0.000001), "0.000001"},
        {IfdValueDouble(-2.5e300), "-2.5e+300"},
        {IfdValueDouble::list({nan, inf, -inf}), "[NaN, Infinity, -Infinity]"},
        {IfdValueRational::list({{72, 1}}), "72/1"},
        {IfdValueSRational::list({{-1, 3}, {5, 0}}), "[-1/3, 5/0]"},
        {IfdValueUndefined::list({1, 2}), "<data>"},
        {IfdValueIfd(2048), "Ifd@2048"},
        {IfdValueAscii("Canon"), "Canon"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toString(), c.text);
}

TEST(IfdValue, CloneEqualityAndData) {
    const auto shortValue = IfdValueShort::list({1, 258});
    const std::unique_ptr<IfdValue> copy = shortValue.clone();
    EXPECT_TRUE(*copy == shortValue);
    EXPECT_NE(static_cast<const IfdValueShort&>(*copy).value.data(), shortValue.value.data());
    EXPECT_EQ(copy->hashCode(), shortValue.hashCode());
    EXPECT_EQ(shortValue.toData(), (std::vector<uint8_t>{1, 0, 2, 1}));

    const auto ifdClone = IfdValueIfd(-2).clone();
    EXPECT_EQ(ifdClone->type(), IfdValueType::long_);
    EXPECT_EQ(ifdClone->toInt(), 0xFFFFFFFELL);
    EXPECT_TRUE(IfdValueIfd(5) == IfdValueIfd(5));
    EXPECT_TRUE(IfdValueIfd(5).toData().empty());

    EXPECT_FALSE(IfdValueShort(1) == IfdValueLong(1));
    EXPECT_FALSE(IfdByteValue(1) == IfdValueUndefined(1));
    EXPECT_FALSE(IfdValueRational::list({{1, 2}}) == IfdValueRational::list({{2, 4}}));
    EXPECT_FALSE(IfdValueRational::list({{1, 2}}) == IfdValueSRational::list({{1, 2}}));
    EXPECT_TRUE(IfdValueAscii("a") == IfdValueAscii("a"));
    EXPECT_TRUE(IfdValueRational::list({{1, 2}}).toData().empty());
    EXPECT_TRUE(Rational(1, 2) == Rational(1, 2));
    EXPECT_EQ(Rational(72, 1).toString(), "72/1");
}

}  // namespace
}  // namespace codec
